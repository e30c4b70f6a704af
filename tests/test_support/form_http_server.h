// A loopback HTTP/1.1 server for the tests of uploads and web services: it listens on 127.0.0.1 only,
// answers GET requests from fixed documents by path (the query part ignored, 404 for the rest), reads the
// body of POST requests by its Content-Length and records every request whole; a path can be made to
// answer a status of its own or to drop the connection without answering.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class FormHttpServer {
public:
    struct Peticion {
        std::string metodo;
        std::string ruta; // with its query part
        std::string cabeceras;
        std::string cuerpo;
    };

    explicit FormHttpServer(std::map<std::string, std::string> documentos) : docs(std::move(documentos)) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) return;
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        worker = std::thread([this] { Run(); });
    }
    ~FormHttpServer() {
        stopping = true;
        ::shutdown(fd, SHUT_RDWR);
        if (worker.joinable()) worker.join();
        ::close(fd);
    }
    bool Ok() const { return port != 0; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string Url(const std::string& path) const { return Base() + path; }
    // Serves body at path (replacing a document given before).
    void Documento(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> l(lock);
        docs[path] = body;
    }
    // The path (without query) answers this status with a short body.
    void Estado(const std::string& path, int status) {
        std::lock_guard<std::mutex> l(lock);
        estados[path] = status;
    }
    // The path's requests are read and the connection closed without an answer.
    void Corta(const std::string& path) {
        std::lock_guard<std::mutex> l(lock);
        cortes[path] = true;
    }
    std::vector<Peticion> Peticiones() const {
        std::lock_guard<std::mutex> l(lock);
        return peticiones;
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
        char buf[8192];
        size_t fin;
        while ((fin = req.find("\r\n\r\n")) == std::string::npos && req.size() < 65536) {
            ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) return;
            req.append(buf, static_cast<size_t>(r));
        }
        if (fin == std::string::npos) return;
        Peticion p;
        p.cabeceras = req.substr(0, fin);
        std::string cuerpo = req.substr(fin + 4);
        size_t sp1 = req.find(' ');
        size_t sp2 = req.find(' ', sp1 + 1);
        p.metodo = req.substr(0, sp1);
        p.ruta = req.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t largo = 0;
        std::string bajo = p.cabeceras;
        for (char& ch : bajo)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        size_t cl = bajo.find("content-length:");
        if (cl != std::string::npos) largo = std::strtoul(bajo.c_str() + cl + 15, nullptr, 10);
        while (cuerpo.size() < largo) {
            ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) break;
            cuerpo.append(buf, static_cast<size_t>(r));
        }
        p.cuerpo = cuerpo;
        std::string ruta = p.ruta.substr(0, p.ruta.find('?'));
        int estado = 0;
        bool corta = false;
        {
            std::lock_guard<std::mutex> l(lock);
            peticiones.push_back(p);
            if (estados.count(ruta)) estado = estados[ruta];
            corta = cortes.count(ruta) > 0;
        }
        if (corta) return;
        std::string head, body;
        std::unique_lock<std::mutex> l(lock);
        auto it = docs.find(ruta);
        if (estado) {
            head = "HTTP/1.1 " + std::to_string(estado) + " Status\r\n";
            body = "status";
        } else if (it != docs.end()) {
            head = "HTTP/1.1 200 OK\r\n";
            body = it->second;
        } else if (p.metodo == "POST") {
            head = "HTTP/1.1 200 OK\r\n";
            body = "OK";
        } else {
            head = "HTTP/1.1 404 Not Found\r\n";
            body = "not here";
        }
        l.unlock();
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        SendAll(c, head + body);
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
    std::map<std::string, int> estados;
    std::map<std::string, bool> cortes;
    int fd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::vector<Peticion> peticiones;
    std::thread worker;
};

} // namespace test_support
