// What the usage-report tests share: the status service of a loopback web server standing for the
// configured one, the clients' clock in the test's hands, and the documents read back from the addresses
// the clients asked for ("?par=" and the enciphered document).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/ciphers.h"
#include "online/file_download.h"
#include "online/status_information.h"
#include "download_thread_end.h"
#include "test_support/loopback_http_server.h"
#include "viewer/web_addresses.h"

namespace status_test {

constexpr const char* kRuta = "/middleware/StatusInformation/index.php";
// The clients' clock at the start of each test, seconds since 1970.
constexpr int64_t kInicio = 1500000000;

inline int64_t& Ahora() {
    static int64_t t = kInicio;
    return t;
}

inline int64_t Reloj() {
    return Ahora();
}

inline int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The printed document of a "par=" value: percent-decoded, "@" and "\" back, deciphered with the key;
// false when it does not decipher.
inline bool DescifraPar(const std::string& par, const char* clave, std::string& documento) {
    std::string s;
    for (size_t i = 0; i < par.size(); ++i) {
        if (par[i] == '%' && i + 2 < par.size() && Hex(par[i + 1]) >= 0 && Hex(par[i + 2]) >= 0) {
            s += static_cast<char>(Hex(par[i + 1]) * 16 + Hex(par[i + 2]));
            i += 2;
        } else {
            s += par[i];
        }
    }
    for (char& c : s) {
        if (c == '@')
            c = '=';
        else if (c == '\\')
            c = '/';
    }
    TCryptZVK cripto("ZipTwoFishBase64");
    cripto.Carga_Llave(clave);
    DString salida;
    if (!cripto.Desencripta(DString(s.c_str()), salida)) return false;
    documento = salida.c_str();
    return true;
}

// A fixture over Base whose clients send to the loopback server (which answers "OK") on the test's clock.
template <class Base> class ConServidorEstado : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.Ok());
        servidor.SetDocument(kRuta, "OK");
        Ahora() = kInicio;
        StatusInformationClientBase::SetReloj(Reloj);
        SetBaseUrlOrvanWeb(servidor.Base().c_str());
    }
    void TearDown() override {
        StatusInformationClientBase::SetReloj(nullptr);
        SetBaseUrlOrvanWeb(nullptr);
    }

    test_support::LoopbackHttpServer servidor{{}};
};

} // namespace status_test
