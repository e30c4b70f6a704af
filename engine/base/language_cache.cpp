// The binary cache "idioma.fst" of the loaded language texts, in the application-data folder: written
// after every load from the language file, read instead of it while it matches. Called by TIdiomaDef::Lee.
//
// Layout (little-endian):
//
//   offset  size        content
//   0       4           254, the format mark
//   4       4           0
//   8       4           CRC-32 of the language file (a same-size edit must not reuse the cache)
//   12      4           language number
//   16      4           low 32 bits of the language file's size
//   20      4           variant a
//   24      4           current code page
//   28      4           number of registered sections
//   32      2 + L + 1   keyboard layouts: 16-bit length L, L bytes, a zero byte
//   next    4           flags: bit 0 a code page was forced, bit 1 right to left
//   next                per section: 16-bit text count N; per text 16-bit length L, L bytes, a zero byte;
//                       then 16-bit 0xFFFF (count less one of extra bytes: none)
//   end     2 + 8 + 1   "3.141592" as such a counted text
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_order.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/language.h"
#include "base/program_log.h"

namespace {

constexpr uint32_t kMarcaFormato = 254;
constexpr const char* kMarcaFin = "3.141592";
constexpr uint32_t kFlagForzada = 0x1;
constexpr uint32_t kFlagDerechaIzquierda = 0x2;
constexpr int32_t kMaxLongitud = 32767;      // a text's length is read as a signed 16-bit value
constexpr int32_t kMaxTextos = 65535;        // texts of a section (16-bit count)
constexpr int64_t kMaxBytesCache = 64 << 20; // no cache of ours is near this
constexpr const char* kNombreCache = "idioma.fst";

class TEscritor {
public:
    void U16(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Texto(const char* s, int32_t n) {
        U16(static_cast<uint32_t>(n));
        b.insert(b.end(), s, s + n);
        b.push_back(0);
    }
    std::vector<uint8_t> b;
};

// The n bytes of a counted text, the last of which is its terminating zero; empty when they run out.
std::string Texto(ByteCursor& r, size_t n) {
    std::string_view s = r.Text(n);
    return std::string(s.substr(0, n > 0 ? n - 1 : 0));
}

bool LeeFicheroEntero(const TStringNomFitx& path, std::vector<uint8_t>& data) {
    TFicheroZVK f;
    if (!f.Abre(path, TFicheroZVK::kLee | TFicheroZVK::kBinario)) return false;
    const int64_t n = f.FileSize64();
    if (n <= 0 || n > kMaxBytesCache) return false;
    data.resize(static_cast<size_t>(n));
    return f.LeeBytes(data.data(), static_cast<int32_t>(n));
}

// The short name of language n: field 1 of its line in the languages section, the first of the language
// file. The cache does not hold it, so a load from the cache takes it from there (the file is read whole for
// its signature anyway). Empty when the file cannot give it.
std::string NombreCortoFicheroIdioma(const TStringNomFitx& fichero, int32_t n) {
    TFicheroIdioma file;
    DString error;
    if (n < 0 || !file.Abre(fichero, error)) return {};
    DString line;
    line.SetCodepage(CP_UTF8_ORVAN);
    if (!file.Lee_Linea(line) || line[0] != '[') return {};
    for (int32_t i = 0; i <= n; ++i) {
        line.SetCodepage(CP_UTF8_ORVAN);
        if (!file.Lee_Linea(line) || line == "FINIDIOMA") return {};
    }
    std::string s = line.c_str();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    const size_t desde = s.find('|');
    if (desde == std::string::npos) return {};
    const size_t hasta = s.find('|', desde + 1);
    return s.substr(desde + 1, hasta == std::string::npos ? std::string::npos : hasta - desde - 1);
}

} // namespace

TStringNomFitx TIdiomaDef::Fichero_Fast() const {
    TStringNomFitx f(kNombreCache);
    if (!carpeta.IsEmpty())
        f.Set_Path_y_Fitx(carpeta.c_str(), kNombreCache);
    else
        TCarpetasConocidas::Set_Path_AppData(f);
    return f;
}

uint32_t TIdiomaDef::Firma_Fichero() const {
    uint32_t crc = 0;
    if (!TFitxUtils::FileCrc32(fichero, crc, TFitxUtils::kGenera)) return 0;
    return crc;
}

bool TIdiomaDef::Grava_Fast(DString& error) {
    const TStringNomFitx path = Fichero_Fast();
    auto falla = [&]() {
        error = "Error creating file: ";
        error << path.c_str();
        return false;
    };
    TEscritor w;
    w.U32(kMarcaFormato);
    w.U32(0);
    w.U32(Firma_Fichero());
    w.U32(static_cast<uint32_t>(idioma));
    w.U32(static_cast<uint32_t>(TFitxUtils::Tamanyo_Fichero(fichero)));
    w.U32(static_cast<uint32_t>(variante_a));
    w.U32(static_cast<uint32_t>(idiomas.codepage));
    w.U32(static_cast<uint32_t>(secciones.Count()));
    if (idiomas.teclados.strlen() > kMaxLongitud) return falla();
    w.Texto(idiomas.teclados.c_str(), idiomas.teclados.strlen());
    w.U32((idiomas.codepage_forzada != 0 ? kFlagForzada : 0) |
          (idiomas.derecha_a_izquierda ? kFlagDerechaIzquierda : 0));
    for (int s = 0; s < secciones.Count(); ++s) {
        const TIdiomaSeccion* sec = secciones[s];
        if (sec->Numero() > kMaxTextos) return falla();
        w.U16(static_cast<uint32_t>(sec->Numero()));
        for (int i = 0; i < sec->Numero(); ++i) {
            const DString& t = sec->lineas[i]->d_str();
            if (t.strlen() > kMaxLongitud) return falla();
            w.Texto(t.c_str(), t.strlen());
        }
        w.U16(0xFFFF);
    }
    w.Texto(kMarcaFin, static_cast<int32_t>(std::strlen(kMarcaFin)));

    TFicheroZVK f;
    if (!f.Abre(path, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal)) return falla();
    const bool ok = f.GuardaBytes(w.b.data(), static_cast<int32_t>(w.b.size()));
    if (!f.CierraEx(ok) || !ok) return falla();
    return true;
}

bool TIdiomaDef::Lee_Fast(bool force) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> data;
    if (!LeeFicheroEntero(Fichero_Fast(), data)) return false;
    ByteCursor r(data.data(), data.size());
    if (r.U32() != kMarcaFormato) return false;
    r.U32();
    const uint32_t firma = r.U32();
    const int32_t language = static_cast<int32_t>(r.U32());
    const uint32_t size = r.U32();
    const int32_t variant_a = static_cast<int32_t>(r.U32());
    const int32_t codepage = static_cast<int32_t>(r.U32());
    const int32_t sections = static_cast<int32_t>(r.U32());
    std::string keyboards = Texto(r, r.U16() + 1u);
    const uint32_t flags = r.U32();
    if (!r.Ok()) return false;
    if (!force && (size != static_cast<uint32_t>(TFitxUtils::Tamanyo_Fichero(fichero)) || language != idioma ||
                   variant_a != variante_a || sections != secciones.Count() || firma != Firma_Fichero()))
        return false;
    if (idiomas.codepage_forzada != 0 ? codepage != idiomas.codepage_forzada : (flags & kFlagForzada) != 0)
        return false;

    // Everything is read before anything changes: a damaged cache leaves the texts as they were.
    std::vector<std::vector<std::string>> texts(static_cast<size_t>(secciones.Count()));
    for (auto& sec : texts) {
        const uint32_t n = r.U16();
        if (!r.Ok()) return false;
        sec.reserve(n);
        for (uint32_t i = 0; i < n && r.Ok(); ++i) {
            const int32_t len = r.I16();
            if (len + 1 < 0) return false;
            sec.push_back(Texto(r, static_cast<size_t>(len) + 1));
        }
        const int32_t extra = r.I16();
        if (extra + 1 < 0) return false;
        r.Skip(static_cast<size_t>(extra) + 1);
    }
    const uint32_t end_len = r.U16();
    const std::string end = Texto(r, end_len + 1);
    if (!r.Ok() || end != kMarcaFin) return false;
    // Without the language file (a forced read) the short name stays as it is.
    const std::string corto = NombreCortoFicheroIdioma(fichero, idioma);

    idiomas.teclados = keyboards.c_str();
    idiomas.teclados.SetCodepage(CP_UTF8_ORVAN);
    idiomas.teclados_utf16.reset();
    idiomas.derecha_a_izquierda = (flags & kFlagDerechaIzquierda) != 0;
    idiomas.codepage = codepage;
    if (!corto.empty()) idiomas.nombre_corto = corto.c_str();
    if (codepage != 0) SetProgramDefaultCodepage(codepage);
    const int cp = GetProgramDefaultCodepage();
    for (int s = 0; s < secciones.Count(); ++s) {
        VectorQ<TIdiomaLinea>& lines = secciones[s]->lineas;
        lines.Vacia();
        lines.Reserve(static_cast<int>(texts[s].size()), true);
        for (const std::string& t : texts[s]) {
            TIdiomaLinea* l = lines.AppendNew();
            l->Set(t.c_str());
            l->d_str().SetCodepage(cp);
        }
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    DString log("FAST LEIDO OK!! ");
    log << static_cast<long long>(ms);
    RegistraComun(log.c_str(), true);
    return true;
}
