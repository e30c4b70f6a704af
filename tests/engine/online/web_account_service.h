// What the web account and credentials tests share: the loopback web-account service ("/login", its
// "par=" deciphered with our cipher, answers enciphered JSON, "ERROR=" texts or garbage), and a device
// viewer that records the application's command records, its message boxes and command 3209.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/ciphers.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "online/status_information.h"
#include "online/track_upload.h"
#include "test_support/loopback_http_server.h"
#include "viewer/device_viewer.h"

namespace web_account_test {

inline int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline std::string PercentDecode(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            r += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

inline std::string Cifra(const std::string& claro) {
    TCryptZVK c("TwoFish");
    const DString clave = ClavePayloadWeb();
    c.Carga_Llave(clave.c_str());
    DString out;
    c.Encripta(DString(claro.c_str()), out);
    return out.c_str();
}

inline std::string Descifra(const std::string& cifrado) {
    TCryptZVK c("TwoFish");
    const DString clave = ClavePayloadWeb();
    c.Carga_Llave(clave.c_str());
    DString out;
    if (!c.Desencripta(DString(cifrado.c_str()), out)) return "<not deciphered>";
    return out.c_str();
}

// The web-account service on loopback. Each request's deciphered parameters are recorded; answer(params)
// gives the body to send: plain JSON is enciphered, a body starting with "raw:" is sent as it stands.
class Service {
public:
    Service() {
        server.SetHandler("/login", [this](const test_support::LoopbackHttpServer::Request& r) {
            const size_t at = r.path.find("par=");
            const std::string par = at == std::string::npos ? "" : PercentDecode(r.path.substr(at + 4));
            std::string params = Descifra(par);
            std::function<std::string(const std::string&)> a;
            {
                std::lock_guard<std::mutex> l(lock);
                requests.push_back(params);
                a = answer;
            }
            if (gate) gate();
            test_support::LoopbackHttpServer::Answer out;
            const std::string body = a ? a(params) : "{}";
            out.body = body.rfind("raw:", 0) == 0 ? body.substr(4) : Cifra(body);
            return out;
        });
        SetBaseUrlOrvanWeb(server.Base().c_str());
    }
    ~Service() { SetBaseUrlOrvanWeb(nullptr); }

    void Answer(std::function<std::string(const std::string&)> a) {
        std::lock_guard<std::mutex> l(lock);
        answer = std::move(a);
    }
    void AnswerAlways(const std::string& body) {
        Answer([body](const std::string&) { return body; });
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> l(lock);
        return requests;
    }

    std::function<void()> gate; // runs on the server's thread before each answer

private:
    std::mutex lock;
    std::vector<std::string> requests;
    std::function<std::string(const std::string&)> answer;

public:
    // Declared last, so that it stops (joining its thread) before the members its handler uses go.
    test_support::LoopbackHttpServer server{std::map<std::string, std::string>{}};
};

// Records the usage events of the data set.
class Reports : public TReportadorUsoBase {
public:
    explicit Reports(std::vector<std::string>& out) : out(out) {}
    void Reporta(const char* evento, const char* /*datos*/) override { out.push_back(evento); }
    std::vector<std::string>& out;
};

// The device viewer with its data set, recording what it hands the application.
class Viewer : public TVisor_OrvandalDuvari {
public:
    struct Box {
        std::string text;
        uint32_t flags;
    };

    Viewer() : datos(this) {
        SetDatos(&datos);
        CallbacksDevice().ejecuta_comanda.Set(&Command, this);
        datos.SetCallbackMessageBox(&MessageBoxAnswer, this);
        datos.SetReportadorUso(std::make_unique<Reports>(events));
    }
    ~Viewer() override {
        // The online clients go while the data set is still there.
        elemento_social.reset();
        cuenta_web.reset();
        cliente_nube.reset();
    }
    bool Ejecuta_Grupo_Comanda(TGrupoComanda grupo, TCommandOrvandaladv& c) override {
        if (grupo == TGrupoComanda::kOnline) {
            grouped.push_back(c.comanda);
            return true;
        }
        return TVisor_OrvandalDuvari::Ejecuta_Grupo_Comanda(grupo, c);
    }
    static void Command(void* app, TCommandOrvandaladv& c, bool) {
        static_cast<Viewer*>(app)->commands.push_back({c.comanda, c.argumento.c_str()});
    }
    static int MessageBoxAnswer(void* app, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
        auto* v = static_cast<Viewer*>(app);
        v->boxes.push_back({texto ? texto : "", flags});
        return v->answer;
    }
    // The texts of the command records with this number.
    std::vector<std::string> Texts(int comanda) const {
        std::vector<std::string> t;
        for (const auto& c : commands)
            if (c.first == comanda) t.push_back(c.second);
        return t;
    }

    TDatos_Orvandal_Duvari datos;
    std::vector<std::pair<int, std::string>> commands;
    std::vector<Box> boxes;
    std::vector<int> grouped;
    std::vector<std::string> events;
    int answer = 6;
};

} // namespace web_account_test
