// A loopback HTTP/1.1 server for the tests of the "http://" file back end and the HTTP client: it
// listens on 127.0.0.1 only, on a port the system picks, serves fixed documents by path (404 for the
// rest), each with the Content-Type given for its path if any, records the paths asked for, and stops
// when destroyed. A request whose path with its query has no document is served the document of the
// path without the query, so that services answering queries can be served whatever they are asked.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::map<std::string, std::string> documents)
        : LoopbackHttpServer(std::move(documents), std::map<std::string, std::string>{}) {}
    LoopbackHttpServer(std::map<std::string, std::string> documents, std::map<std::string, std::string> contentTypes)
        : docs(std::move(documents)), types(std::move(contentTypes)) {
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
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int Requests() const { return requests.load(); }
    // The paths of the requests served so far, in order.
    std::vector<std::string> Paths() const {
        std::lock_guard<std::mutex> l(pathsLock);
        return paths;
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
            ::close(c);
        }
    }
    void Serve(int c) {
        std::string req;
        char buf[4096];
        while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
            ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) return;
            req.append(buf, static_cast<size_t>(r));
        }
        ++requests;
        size_t sp1 = req.find(' ');
        size_t sp2 = req.find(' ', sp1 + 1);
        std::string path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard<std::mutex> l(pathsLock);
            paths.push_back(path);
        }
        auto it = docs.find(path);
        if (it == docs.end()) {
            path = path.substr(0, path.find('?'));
            it = docs.find(path);
        }
        std::string head;
        std::string body;
        if (it == docs.end()) {
            body = "not here";
            head = "HTTP/1.1 404 Not Found\r\n";
        } else {
            body = it->second;
            head = "HTTP/1.1 200 OK\r\n";
            auto t = types.find(path);
            if (t != types.end()) head += "Content-Type: " + t->second + "\r\n";
        }
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        SendAll(c, head);
        SendAll(c, body);
    }
    static void SendAll(int c, const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            ssize_t w = ::send(c, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (w <= 0) return;
            done += static_cast<size_t>(w);
        }
    }

    std::map<std::string, std::string> docs;
    std::map<std::string, std::string> types;
    int fd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    mutable std::mutex pathsLock;
    std::vector<std::string> paths;
    std::thread worker;
};

} // namespace test_support
