// Folder settings stored relative to the home (home_folders.h), through the home's folder macro so that a
// stored text reads one way only. What is written and read back (home /h):
//   stored                                  value in memory
//   "$(OrvandalData)/SarvikData/Data/"      "/h/SarvikData/Data/"
//   "/media/card/maps"                      "/media/card/maps"       (outside every home: kept)
//   "/old/SarvikData/Maps"                  "/h/SarvikData/Maps"     (another home: mapped, logged, stored again)
//   "/old/temp/"                            "/h/temp/"               (when /old holds a "SarvikData" folder)
//   "." "" "rel" "$(OrvandalTracks)/x"      kept as they are
#include "settings/home_folders.h"

#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace carpetas_casa {

namespace {

using Str = std::string;

constexpr char kSeparadorLista = ';';
// The folder macro of the home (TConfig::kMacrosCarpeta).
constexpr const char* kMacroCasa = "$(OrvandalData)";

Str SinSeparadorFinal(Str s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The entries of a folder list, empty ones kept so that the text comes back as it was.
std::vector<Str> Entradas(const Str& texto) {
    std::vector<Str> r;
    size_t inicio = 0;
    for (;;) {
        const size_t fin = texto.find(kSeparadorLista, inicio);
        r.push_back(texto.substr(inicio, fin == Str::npos ? Str::npos : fin - inicio));
        if (fin == Str::npos) return r;
        inicio = fin + 1;
    }
}

Str Une(const std::vector<Str>& entradas) {
    Str r;
    for (size_t i = 0; i < entradas.size(); ++i) {
        if (i > 0) r += kSeparadorLista;
        r += entradas[i];
    }
    return r;
}

// The entry without blanks and tabs at either end (the folder lists trim them when they read the text).
Str Recortada(const Str& e) {
    const size_t inicio = e.find_first_not_of(" \t");
    if (inicio == Str::npos) return Str();
    return e.substr(inicio, e.find_last_not_of(" \t") - inicio + 1);
}

// The part of an absolute path below the home it lies in when that home is not casa; empty when none.
Str BajoOtraCasa(const Str& ruta, const Str& casa) {
    const Str marca = Str("/") + TConfig::kCarpetaSarvikData;
    // Below a "SarvikData" folder: the home is what holds it.
    for (size_t i = ruta.find(marca); i != Str::npos; i = ruta.find(marca, i + 1)) {
        const size_t fin = i + marca.size();
        if (fin != ruta.size() && ruta[fin] != '/') continue;
        if (i == 0 || ruta.substr(0, i) == casa) return Str();
        return ruta.substr(i + 1);
    }
    // Elsewhere in a home (its temporary folder): the nearest folder above that holds a "SarvikData".
    Str arriba = SinSeparadorFinal(ruta);
    for (size_t corte = arriba.rfind('/'); corte != Str::npos && corte > 0; corte = arriba.rfind('/')) {
        const Str resto = ruta.substr(corte + 1);
        arriba.resize(corte);
        if (arriba == casa) return Str();
        if (orvan_platform::IsDirectory((arriba + marca).c_str())) return resto;
    }
    return Str();
}

} // namespace

Str ParaFichero(const Str& valor, const Str& casa_) {
    const Str casa = SinSeparadorFinal(casa_);
    if (casa.empty() || casa == "/") return valor;
    std::vector<Str> entradas = Entradas(valor);
    for (Str& entrada : entradas) {
        const Str e = Recortada(entrada);
        if (e.size() <= casa.size() + 1 || e.compare(0, casa.size(), casa) != 0 || e[casa.size()] != '/') continue;
        // A path that climbs out again ("/h/../x") is not inside the home.
        if (e.find("/..", casa.size()) != Str::npos) continue;
        entrada = Str(kMacroCasa) + e.substr(casa.size());
    }
    return Une(entradas);
}

Str DesdeFichero(const Str& texto, const Str& casa_, bool& mapeado) {
    mapeado = false;
    const Str casa = SinSeparadorFinal(casa_);
    if (casa.empty()) return texto;
    std::vector<Str> entradas = Entradas(texto);
    const Str macro = kMacroCasa;
    for (Str& entrada : entradas) {
        const Str e = Recortada(entrada);
        if (e.compare(0, macro.size(), macro) == 0 &&
            (e.size() == macro.size() || e[macro.size()] == '/' || e[macro.size()] == '\\')) {
            entrada = casa + e.substr(macro.size());
            continue;
        }
        if (e.empty() || e[0] != '/') continue;
        const Str resto = BajoOtraCasa(e, casa);
        if (resto.empty()) continue;
        entrada = casa + "/" + resto;
        mapeado = true;
    }
    return Une(entradas);
}

} // namespace carpetas_casa

void TCarpetaCasaConfig::SetValorStr(const char* texto, bool escribe) {
    const std::string casa = TCarpetasConocidas::Ret_Path_AppData().c_str();
    const std::string dado = texto ? texto : "";
    if (!escribe) {
        // From the file.
        bool mapeado = false;
        const std::string valor = carpetas_casa::DesdeFichero(dado, casa, mapeado);
        TstringConfig::SetValorStr(valor.c_str(), false);
        if (mapeado) {
            DString linea("Settings: ");
            linea << GetSeccion() << "/" << GetClau() << " named folders of another home (" << dado.c_str()
                  << "); they are read in this home as " << valor.c_str();
            RegistraComun(linea.c_str(), true);
            EscribeTexto(carpetas_casa::ParaFichero(valor, casa).c_str());
        }
        return;
    }
    if (d_str().Strcmp(dado.c_str()) == 0) return;
    TstringConfig::SetValorStr(dado.c_str(), false);
    EscribeTexto(carpetas_casa::ParaFichero(dado, casa).c_str());
}
