#!/usr/bin/python3
# The OAuth 1.0 base string and HMAC-SHA1 signature python3-oauthlib computes for an address whose query
# holds every parameter but the signature:
#   oauth_peer.py METHOD URL CONSUMER_SECRET TOKEN_SECRET   ->  base string, newline, signature
import sys
import urllib.parse

from oauthlib.oauth1.rfc5849 import signature

method, url, consumer_secret, token_secret = sys.argv[1:5]
query = urllib.parse.urlsplit(url).query
params = signature.collect_parameters(uri_query=query)
base = signature.signature_base_string(method, signature.base_string_uri(url), signature.normalize_parameters(params))
sys.stdout.write(base + "\n" + signature.sign_hmac_sha1(base, consumer_secret, token_secret) + "\n")
