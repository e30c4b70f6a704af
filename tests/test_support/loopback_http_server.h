// A loopback HTTP/1.1 server for the tests of the "http://" file back end, the HTTP client, uploads and web
// services: it listens on 127.0.0.1 only, on a port the system picks, serves fixed documents by path (404 for
// the rest), each with the Content-Type given for its path if any, and stops when destroyed. A request whose
// path with its query has no document is served the document of the path without the query, so that services
// answering queries can be served whatever they are asked; a POST to a path without a document is answered
// "OK". The body of a request is read by its Content-Length and every request is recorded whole; a path can be
// made to answer a status of its own or to drop the connection without answering. A document honours
// "Range: bytes=N-" with a 206 (unless told to answer it whole), and a path can be given a sequence of
// statuses for its next requests, extra answer headers, a slow trickle of its body, a drop after n body bytes,
// or a handler that answers it whole.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <functional>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

class LoopbackHttpServer {
public:
    // One request as it came in.
    struct Request {
        std::string method;
        std::string path;    // with its query part
        std::string headers; // the request line and the header lines, without the blank line
        std::string body;
    };

    // What a handler answers: status, header lines (each ending in CR LF) and body; the Content-Length and
    // "Connection: close" lines are added. A non-empty raw is sent as it stands instead.
    struct Answer {
        int status = 200;
        std::string headers;
        std::string body;
        std::string raw;
    };
    using Handler = std::function<Answer(const Request&)>;

    explicit LoopbackHttpServer(std::map<std::string, std::string> documents)
        : LoopbackHttpServer(std::move(documents), std::map<std::string, std::string>{}) {}
    LoopbackHttpServer(std::map<std::string, std::string> documents, std::map<std::string, std::string> contentTypes)
        : types(std::move(contentTypes)) {
        for (auto& d : documents)
            docs[d.first] = std::make_shared<const std::string>(std::move(d.second));
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) return;
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        worker = std::thread([this] { Run(); });
    }
    ~LoopbackHttpServer() {
        stopping = true;
        ::shutdown(fd, SHUT_RDWR);
        if (worker.joinable()) worker.join();
        ::close(fd);
    }
    bool Ok() const { return port != 0; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string Url(const std::string& path) const { return Base() + path; }
    int Requests() const { return requests.load(); }
    // The paths of the requests served so far, in order.
    std::vector<std::string> Paths() const {
        std::lock_guard<std::mutex> l(lock);
        return paths;
    }
    // The requests received so far, in order, whole.
    std::vector<Request> Received() const {
        std::lock_guard<std::mutex> l(lock);
        return received;
    }
    // Serves body at path (replacing a document given before).
    void SetDocument(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> l(lock);
        docs[path] = std::make_shared<const std::string>(body);
    }
    // The path (without query) answers this status with a short body.
    void SetStatus(const std::string& path, int status) {
        std::lock_guard<std::mutex> l(lock);
        statuses[path] = status;
    }
    // The path's (without query) requests are read and the connection closed without an answer.
    void DropConnection(const std::string& path) {
        std::lock_guard<std::mutex> l(lock);
        dropped.insert(path);
    }

    // The path's next requests answer these statuses in turn (200: the document), then as before.
    void SetSequence(const std::string& path, std::vector<int> statusList) {
        std::lock_guard<std::mutex> l(lock);
        sequences[path] = std::deque<int>(statusList.begin(), statusList.end());
    }
    // Range requests of the path are answered with the whole document and status 200.
    void IgnoreRange(const std::string& path) {
        std::lock_guard<std::mutex> l(lock);
        wholeOnly.insert(path);
    }
    // Header lines (each ending in CR LF) added to the path's answers.
    void SetExtraHeaders(const std::string& path, const std::string& lines) {
        std::lock_guard<std::mutex> l(lock);
        extra[path] = lines;
    }
    // The path's body is sent in pieces of bytes, pauseMs apart.
    void SetTrickle(const std::string& path, size_t bytes, int pauseMs) {
        std::lock_guard<std::mutex> l(lock);
        trickle[path] = {bytes, pauseMs};
    }
    // The path's next times answers are cut after n body bytes (the connection is closed).
    void DropAfter(const std::string& path, size_t n, int times = 1) {
        std::lock_guard<std::mutex> l(lock);
        drops[path] = {n, times};
    }
    // The path (without query) is answered by handler.
    void SetHandler(const std::string& path, Handler handler) {
        std::lock_guard<std::mutex> l(lock);
        handlers[path] = std::move(handler);
    }

private:
    void Run() {
        while (!stopping) {
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (stopping) break;
                continue;
            }
            Serve(c);
            // Bytes the client sent beyond the request are read before closing, so that the close is a
            // plain end of the answer and not a reset.
            ::shutdown(c, SHUT_WR);
            timeval tv{0, 200000};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char drain[4096];
            while (::recv(c, drain, sizeof drain, 0) > 0) {
            }
            ::close(c);
        }
    }
    void Serve(int c) {
        std::string req;
        char buf[8192];
        size_t end;
        // Request lines of services that carry their whole request in the query run past 100 KB.
        while ((end = req.find("\r\n\r\n")) == std::string::npos && req.size() < (1u << 20)) {
            ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) return;
            req.append(buf, static_cast<size_t>(r));
        }
        ++requests;
        Request p;
        p.headers = req.substr(0, end);
        size_t sp1 = req.find(' ');
        size_t sp2 = req.find(' ', sp1 + 1);
        p.method = req.substr(0, sp1);
        p.path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
        if (end != std::string::npos) {
            p.body = req.substr(end + 4);
            size_t length = ContentLength(p.headers);
            while (p.body.size() < length) {
                ssize_t r = ::recv(c, buf, sizeof buf, 0);
                if (r <= 0) break;
                p.body.append(buf, static_cast<size_t>(r));
            }
        }
        const std::string bare = p.path.substr(0, p.path.find('?'));
        std::string head;
        std::string body;
        // A document is sent from where it is kept (held while sending), the part a range asks for without a
        // copy: the headers of a big document leave at once.
        std::shared_ptr<const std::string> document;
        std::string_view part;
        size_t cut = std::string::npos;
        std::pair<size_t, int> slow{0, 0};
        Handler handler;
        {
            std::lock_guard<std::mutex> l(lock);
            paths.push_back(p.path);
            received.push_back(p);
            if (dropped.count(bare)) return;
            auto h = handlers.find(bare);
            if (h != handlers.end()) handler = h->second;
        }
        if (handler) {
            Answer a = handler(p);
            if (!a.raw.empty()) {
                SendAll(c, a.raw);
                return;
            }
            SendAll(c, "HTTP/1.1 " + std::to_string(a.status) + " Status\r\n" + a.headers + "Content-Length: " +
                           std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
            return;
        }
        {
            std::lock_guard<std::mutex> l(lock);
            auto status = statuses.find(bare);
            int sequenced = 0;
            auto seq = sequences.find(bare);
            if (seq != sequences.end() && !seq->second.empty()) {
                sequenced = seq->second.front();
                seq->second.pop_front();
            }
            std::string key = p.path;
            auto it = docs.find(key);
            if (it == docs.end()) {
                key = bare;
                it = docs.find(key);
            }
            long long from = RangeStart(p.headers);
            if (sequenced != 0 && sequenced != 200) {
                head = "HTTP/1.1 " + std::to_string(sequenced) + " Status\r\n";
                body = "status";
            } else if (status != statuses.end() && sequenced == 0) {
                head = "HTTP/1.1 " + std::to_string(status->second) + " Status\r\n";
                body = "status";
            } else if (it != docs.end()) {
                document = it->second;
                part = *document;
                if (from >= 0 && !wholeOnly.count(bare)) {
                    if (static_cast<size_t>(from) >= part.size()) {
                        head = "HTTP/1.1 416 Range Not Satisfiable\r\n";
                        part = std::string_view();
                    } else {
                        head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                               std::to_string(part.size() - 1) + "/" + std::to_string(part.size()) + "\r\n";
                        part.remove_prefix(static_cast<size_t>(from));
                    }
                } else {
                    head = "HTTP/1.1 200 OK\r\n";
                }
                auto t = types.find(key);
                if (t != types.end()) head += "Content-Type: " + t->second + "\r\n";
            } else if (p.method == "POST") {
                head = "HTTP/1.1 200 OK\r\n";
                body = "OK";
            } else {
                body = "not here";
                head = "HTTP/1.1 404 Not Found\r\n";
            }
            auto e = extra.find(bare);
            if (e != extra.end()) head += e->second;
            auto d = drops.find(bare);
            if (d != drops.end() && d->second.second > 0) {
                cut = d->second.first;
                --d->second.second;
            }
            auto tr = trickle.find(bare);
            if (tr != trickle.end()) slow = tr->second;
        }
        if (!document) part = body;
        head += "Content-Length: " + std::to_string(part.size()) + "\r\nConnection: close\r\n\r\n";
        if (cut != std::string::npos && cut < part.size()) {
            if (SendAll(c, head, MSG_MORE)) SendAll(c, part.substr(0, cut));
            return;
        }
        if (slow.first == 0) {
            if (SendAll(c, head, MSG_MORE)) SendAll(c, part);
            return;
        }
        SendAll(c, head);
        for (size_t at = 0; at < part.size() && !stopping; at += slow.first) {
            if (!SendAll(c, part.substr(at, slow.first))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(slow.second));
        }
    }
    // N of a "Range: bytes=N-" header, -1 if there is none.
    static long long RangeStart(const std::string& headers) {
        std::string lower = headers;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        size_t at = lower.find("\r\nrange: bytes=");
        if (at == std::string::npos) return -1;
        return std::strtoll(lower.c_str() + at + 15, nullptr, 10);
    }
    // The Content-Length header's value, 0 if there is none.
    static size_t ContentLength(const std::string& headers) {
        std::string lower = headers;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        size_t at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos) return 0;
        return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    }
    // flags: MSG_MORE when more of the answer follows at once (sent together rather than in a short segment).
    static bool SendAll(int c, std::string_view s, int flags = 0) {
        size_t done = 0;
        while (done < s.size()) {
            ssize_t w = ::send(c, s.data() + done, s.size() - done, MSG_NOSIGNAL | flags);
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
        return true;
    }

    std::map<std::string, std::shared_ptr<const std::string>> docs;
    std::map<std::string, std::string> types;
    std::map<std::string, int> statuses;
    std::set<std::string> dropped;
    std::map<std::string, std::deque<int>> sequences;
    std::set<std::string> wholeOnly;
    std::map<std::string, std::string> extra;
    std::map<std::string, std::pair<size_t, int>> trickle;
    std::map<std::string, std::pair<size_t, int>> drops;
    std::map<std::string, Handler> handlers;
    int fd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    mutable std::mutex lock;
    std::vector<std::string> paths;
    std::vector<Request> received;
    std::thread worker;
};

} // namespace test_support
