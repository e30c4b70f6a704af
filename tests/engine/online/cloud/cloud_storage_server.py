#!/usr/bin/python3
# A loopback stand-in of the cloud-storage service's version-1 interface for the cloud-storage client's
# tests: the token exchange, metadata, downloads (with "Range: bytes=N-") and multipart uploads of a folder,
# every request's OAuth 1.0 HMAC-SHA1 signature checked with python3-oauthlib.
#
#   cloud_storage_server.py PORT_FILE FOLDER LOG_FILE CONSUMER_KEY CONSUMER_SECRET
#
# Writes its port to PORT_FILE, one line per request to LOG_FILE ("METHOD path-before-the-oauth-parameters
# signature-ok range"), and stops when its standard input closes. Files named "forbidden*" answer 403,
# "unauthorized*" 401 with a JSON "error"; a missing path answers 404 with a JSON "error".
import email.parser
import json
import os
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from oauthlib.oauth1.rfc5849 import signature

PORT_FILE, FOLDER, LOG_FILE, CONSUMER_KEY, CONSUMER_SECRET = sys.argv[1:6]
# Request token -> secret, then access token -> secret.
SECRETS = {}
LOCK = threading.Lock()


def log(line):
    with LOCK:
        with open(LOG_FILE, "a", encoding="utf-8") as f:
            f.write(line + "\n")


def signature_ok(method, path):
    query = urllib.parse.urlsplit(path).query
    params = signature.collect_parameters(uri_query=query, exclude_oauth_signature=True)
    given = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
    if given.get("oauth_consumer_key") != CONSUMER_KEY or "oauth_signature" not in given:
        return False
    token = given.get("oauth_token", "")
    with LOCK:
        secret = SECRETS.get(token, "") if token else ""
    uri = "http://127.0.0.1:%d%s" % (PORT, path)
    base = signature.signature_base_string(
        method, signature.base_string_uri(uri), signature.normalize_parameters(params))
    expected = signature.sign_hmac_sha1(base, CONSUMER_SECRET, secret)
    return expected == given["oauth_signature"]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json", extra=None):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def error(self, status, text):
        self.answer(status, json.dumps({"error": text}))

    def route(self):
        # The HTTP client asks a resumed download's size with HEAD over the address signed for GET.
        method = "GET" if self.command == "HEAD" else self.command
        body = b""
        if "Content-Length" in self.headers:
            body = self.rfile.read(int(self.headers["Content-Length"]))
        ok = signature_ok(method, self.path)
        split = urllib.parse.urlsplit(self.path)
        before = self.path[: self.path.find("oauth_consumer_key=")] if "oauth_consumer_key=" in self.path else self.path
        log("%s %s %s %s" % (self.command, before, "signed" if ok else "BAD", self.headers.get("Range", "-")))
        if not ok:
            return self.error(401, "Bad OAuth signature")
        path = urllib.parse.unquote(split.path)
        if path == "/1/oauth/request_token" and method == "POST":
            with LOCK:
                SECRETS["rt123"] = "rts456"
            return self.answer(200, "oauth_token_secret=rts456&oauth_token=rt123", "text/plain")
        if path == "/1/oauth/access_token" and method == "POST":
            with LOCK:
                SECRETS["at789"] = "ats012"
            return self.answer(200, "oauth_token=at789&oauth_token_secret=ats012", "text/plain")
        for prefix in ("/1/metadata/dropbox", "/1/files/dropbox"):
            if path.startswith(prefix):
                rel = path[len(prefix):] or "/"
                break
        else:
            return self.error(404, "Unknown address")
        name = os.path.basename(rel.rstrip("/"))
        if name.startswith("forbidden"):
            return self.error(403, "Forbidden")
        if name.startswith("unauthorized"):
            return self.error(401, "Token expired")
        local = os.path.join(FOLDER, rel.lstrip("/"))
        if prefix == "/1/metadata/dropbox":
            if not os.path.exists(local):
                return self.error(404, "Path '%s' not found" % rel)
            return self.answer(200, json.dumps(self.meta(rel, local, True)))
        if method == "POST":
            query = dict(urllib.parse.parse_qsl(split.query))
            msg = email.parser.BytesParser().parsebytes(
                b"Content-Type: " + self.headers["Content-Type"].encode() + b"\r\n\r\n" + body)
            for part in msg.get_payload():
                if part.get_param("name", header="content-disposition") == "file":
                    os.makedirs(local, exist_ok=True)
                    target = os.path.join(local, query["file"])
                    with open(target, "wb") as f:
                        f.write(part.get_payload(decode=True))
                    return self.answer(200, json.dumps(self.meta(os.path.join(rel, query["file"]), target, False)))
            return self.error(400, "No file")
        if not os.path.isfile(local):
            return self.error(404, "File '%s' not found" % rel)
        data = open(local, "rb").read()
        rng = self.headers.get("Range", "")
        if rng.startswith("bytes=") and rng.endswith("-"):
            start = int(rng[6:-1])
            return self.answer(206, data[start:], "application/octet-stream",
                               {"Content-Range": "bytes %d-%d/%d" % (start, len(data) - 1, len(data))})
        return self.answer(200, data, "application/octet-stream")

    def meta(self, rel, local, listing):
        d = {"path": rel, "is_dir": os.path.isdir(local), "root": "dropbox", "thumb_exists": False,
             "bytes": 0 if os.path.isdir(local) else os.path.getsize(local), "size": "0 bytes",
             "modified": "Tue, 15 Dec 2026 05:00:00 +0000", "icon": "page_white", "hash": "h"}
        if listing and os.path.isdir(local):
            d["contents"] = [self.meta(rel.rstrip("/") + "/" + n, os.path.join(local, n), False)
                             for n in sorted(os.listdir(local))]
        return d

    do_GET = do_POST = do_HEAD = route


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
PORT = server.server_address[1]
threading.Thread(target=server.serve_forever, daemon=True).start()
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(PORT))
os.rename(PORT_FILE + ".tmp", PORT_FILE)
sys.stdin.read()
server.shutdown()
