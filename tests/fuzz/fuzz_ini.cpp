// Feeds the ini manager: the input, split at its first zero byte, is the user file "s.ini" and its
// default layer "s.default". For up to eight (section, key) pairs that the input's own lines name, a
// new value is set; checks that each value set is read back at once and again from the file written
// and opened afresh, and that every pair not set keeps the value it had.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/ini_file.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxPares = 8;

using Par = std::pair<std::string, std::string>;

// (section, key) pairs named by the lines of the text, as the manager's syntax reads them.
std::vector<Par> Pares(const std::string& texto) {
    std::vector<Par> pares;
    std::string seccion;
    size_t i = 0;
    while (i < texto.size() && pares.size() < kMaxPares * 2) {
        size_t fin = texto.find_first_of("\r\n", i);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(i, fin - i);
        i = fin + 1;
        if (linea.empty() || linea[0] == ';') continue;
        if (linea[0] == '[') {
            const size_t cierre = linea.find(']');
            if (cierre != std::string::npos) seccion = linea.substr(1, cierre - 1);
            continue;
        }
        const size_t igual = linea.find('=', 1);
        if (igual == std::string::npos) continue;
        size_t k = igual;
        while (k > 0 && linea[k - 1] == ' ')
            --k;
        // The manager takes zero-terminated names: a name is what comes before a zero byte.
        pares.emplace_back(seccion.c_str(), linea.substr(0, k).c_str());
    }
    pares.emplace_back("Fuzz", "nueva");
    return pares;
}

// The value of every pair (a pair not found reads as a marker no value can hold).
std::map<Par, std::string> Valores(TIniManager& ini, const std::vector<Par>& pares) {
    std::map<Par, std::string> v;
    for (const Par& p : pares) {
        DString out("\n");
        ini.GetValue(out, p.first.c_str(), p.second.c_str());
        v[p] = out.c_str();
    }
    return v;
}

// A text with its control characters shown as "\xNN".
std::string Visible(const std::string& t) {
    std::string v;
    for (unsigned char c : t) {
        if (c >= ' ' && c != 0x7F) {
            v += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            v += buf;
        }
    }
    return v;
}

// The first pair whose value differs, for the report.
std::string Diferencia(const std::map<Par, std::string>& a, const std::map<Par, std::string>& b) {
    for (const auto& [par, valor] : a) {
        auto it = b.find(par);
        if (it == b.end() || it->second != valor)
            return "[" + Visible(par.first) + "] " + Visible(par.second) + ": " + Visible(valor) + " / " +
                   (it == b.end() ? "-" : Visible(it->second));
    }
    return "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string usuario = in.Until('\0');
    const std::string defecto = in.Rest();
    fuzz::FreshFolder("ini");
    const std::string path = fuzz::WriteFile("ini/s.ini", usuario);
    if (!defecto.empty()) fuzz::WriteFile("ini/s.default", defecto);

    const std::vector<Par> pares = Pares(usuario + "\n" + defecto);
    std::map<Par, std::string> esperado;
    {
        TIniManager ini;
        ini.Open(path.c_str(), nullptr);
        esperado = Valores(ini, pares);
        int n = 0;
        for (const Par& p : pares) {
            if (n >= static_cast<int>(kMaxPares)) break;
            const std::string valor = "v" + std::to_string(n++);
            if (!ini.SetValue(p.first.c_str(), p.second.c_str(), valor.c_str())) continue;
            DString leido;
            FUZZ_CHECK(ini.GetValue(leido, p.first.c_str(), p.second.c_str()) && leido == valor.c_str(),
                       "[" + p.first + "] " + p.second + " is not read back after setting it");
            esperado[p] = valor;
        }
        FUZZ_CHECK(Valores(ini, pares) == esperado,
                   "setting a value changed another one: " + Diferencia(esperado, Valores(ini, pares)));
        FUZZ_CHECK(ini.Flush(), "the file could not be written");
    }
    TIniManager otra;
    otra.Open(path.c_str(), nullptr);
    FUZZ_CHECK(Valores(otra, pares) == esperado,
               "the file written reads back other values: " + Diferencia(esperado, Valores(otra, pares)));
    return 0;
}
