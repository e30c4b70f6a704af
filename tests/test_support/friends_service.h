// A loopback friends and positions service for the tests of its client: the path "/lapatata" of a
// LoopbackHttpServer decodes each request (the "xml" value of the query, or for "xml=POST" the uploaded
// file of the multipart body) from the Texto32 letters back to text, parses the "tx" document, records it
// and answers by the request's name (the first child of "tx" other than "sid"): the canned bodies given for
// that name in turn (the last one again once they run out), else "<rx/>".
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/system_helpers.h"
#include "base/xml.h"
#include "test_support/loopback_http_server.h"

namespace test_support {

class FriendsService {
public:
    // One request as the service understood it.
    struct Exchange {
        std::string method;
        std::string path;    // as it came, with its query
        std::string encoded; // the Texto32 letters
        std::string text;    // decoded
        std::string name;    // of the request element; empty when the text is not a "tx" document
        bool uploaded = false;
        bool parsed = false;
        std::string sid;  // the "sid" child's value, empty when none
        std::string body; // the request's body as it came (a multipart upload's parts)
    };

    FriendsService() : server(std::map<std::string, std::string>{}) {
        server.SetHandler("/lapatata", [this](const LoopbackHttpServer::Request& r) { return Handle(r); });
    }

    // The answers to requests of that name, in turn.
    void Answer(const std::string& name, std::vector<std::string> bodies) {
        std::lock_guard<std::mutex> l(lock);
        answers[name] = std::deque<std::string>(bodies.begin(), bodies.end());
    }
    std::vector<Exchange> Exchanges() const {
        std::lock_guard<std::mutex> l(lock);
        return exchanges;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Exchange& e : Exchanges())
            out.push_back(e.name);
        return out;
    }

    // Texto32 back to bytes: 4 symbols -> 20 bits -> 5 hexadecimal digits; the padding zeros dropped.
    static std::string Decode(const std::string& code) {
        std::string hex;
        for (size_t i = 0; i + 4 <= code.size(); i += 4) {
            unsigned v = 0;
            for (size_t k = 0; k < 4; ++k) {
                const char* p = std::strchr(kSimbolosTexto32, code[i + k]);
                if (!p || !*p) return "";
                v = v * 32 + unsigned(p - kSimbolosTexto32);
            }
            char buf[8];
            std::snprintf(buf, sizeof buf, "%05X", v);
            hex += buf;
        }
        std::string bytes;
        for (size_t i = 0; i + 2 <= hex.size(); i += 2)
            bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        while (!bytes.empty() && bytes.back() == 0)
            bytes.pop_back();
        return bytes;
    }

    LoopbackHttpServer server;

private:
    LoopbackHttpServer::Answer Handle(const LoopbackHttpServer::Request& r) {
        Exchange e;
        e.method = r.method;
        e.path = r.path;
        e.body = r.body;
        const std::string ruta = "/lapatata?xml=";
        const size_t at = r.path.find(ruta);
        const size_t end = r.path.rfind("&a=1");
        if (at != std::string::npos && end != std::string::npos && end >= at + ruta.size())
            e.encoded = r.path.substr(at + ruta.size(), end - at - ruta.size());
        if (e.encoded == "POST") {
            e.uploaded = true;
            // The file part's content: after the blank line of its headers, up to the closing boundary.
            const size_t start = r.body.find("\r\n\r\n", r.body.find("filename="));
            const size_t close = r.body.rfind("\r\n--");
            e.encoded = start == std::string::npos || close == std::string::npos || close < start + 4
                            ? ""
                            : r.body.substr(start + 4, close - start - 4);
        }
        e.text = Decode(e.encoded);
        TItemXML tx;
        TParserXML parser;
        if (!e.text.empty() && parser.Lee_String(e.text.c_str(), tx, nullptr) && tx.nom.Strcmp("tx") == 0) {
            e.parsed = true;
            for (int i = 0; i < tx.Numero_Items(); ++i) {
                const TItemXML& child = tx.Item(i);
                if (child.nom.Strcmp("sid") == 0) {
                    if (e.sid.empty()) e.sid = child.valor.c_str();
                } else if (e.name.empty()) {
                    e.name = child.nom.c_str();
                }
            }
        }
        LoopbackHttpServer::Answer a;
        std::lock_guard<std::mutex> l(lock);
        exchanges.push_back(e);
        auto it = answers.find(e.name);
        if (it == answers.end() || it->second.empty()) {
            a.body = "<rx/>";
        } else {
            a.body = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
        }
        return a;
    }

    mutable std::mutex lock;
    std::map<std::string, std::deque<std::string>> answers;
    std::vector<Exchange> exchanges;
};

} // namespace test_support
