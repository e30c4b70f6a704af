// The geocache visit log. Lines are read and written as UTF-16 little-endian (no byte-order mark is
// written; one is skipped when read); a log of plain 8-bit text is read as UTF-8, and visits are added to
// it as UTF-8 too. The file is rewritten
// whole through a temporary copy, so a failed write leaves the old log as it was.
#include "waypoints/geocache_visits.h"

#include <cstring>
#include <iterator>
#include <string>

#include "base/codepages.h"
#include "base/time_values.h"
#include "model/fields/field_values.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

const char* const kTipos[] = {"Found it", "Didn't find it", "Unattempted", "Needs maintenance"};
// The type written when none was chosen.
constexpr int kTipoNoEncontrado = 1;
// Logs larger than this are not read (a visit line is short; the log of a whole career stays far below).
constexpr int64_t kMaximoFichero = 64 * 1024 * 1024;

struct TVisita {
    DString codigo;
    DString fecha;
    DString tipo;
    DString comentario;
    DString ultimo_codigo;      // the code of the line written last
    int64_t ultimo_offset = -1; // where that line begins, in bytes
};

TVisita& Visita() {
    static TVisita v;
    return v;
}

// Empty when no data folder is configured: the log is then neither read nor written.
std::string RutaLog() {
    DString carpeta = Config().ListEntryText(false);
    std::string r = carpeta.c_str();
    if (r.empty()) return r;
    if (!r.empty() && r.back() != '/' && r.back() != '\\') r += '/';
    return r + TVisitasGeocache::kFichero;
}

// UTF-16LE bytes (an odd last byte dropped) to UTF-8.
std::string DeUTF16LE(const std::string& b, size_t inicio) {
    std::string out;
    for (size_t i = inicio; i + 1 < b.size(); i += 2) {
        uint32_t c = uint8_t(b[i]) | (uint32_t(uint8_t(b[i + 1])) << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
            const uint32_t d = uint8_t(b[i + 2]) | (uint32_t(uint8_t(b[i + 3])) << 8);
            if (d >= 0xDC00 && d < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                i += 2;
            }
        }
        char u[8];
        const int n = UTF8_Codifica(c, u);
        out.append(u, size_t(n > 0 ? n : 0));
    }
    return out;
}

std::string AUTF16LE(const char* s) {
    std::string out;
    const int n = int(std::strlen(s));
    for (int i = 0; i < n;) {
        uint32_t c = 0;
        int k = UTF8_Decodifica(s + i, n - i, c);
        if (k <= 0) { // a stray byte stands for itself
            c = uint8_t(s[i]);
            k = 1;
        }
        i += k;
        auto unidad = [&](uint32_t u) {
            out.push_back(char(u & 0xFF));
            out.push_back(char(u >> 8));
        };
        if (c >= 0x10000) {
            c -= 0x10000;
            unidad(0xD800 + (c >> 10));
            unidad(0xDC00 + (c & 0x3FF));
        } else {
            unidad(c);
        }
    }
    return out;
}

// The log as UTF-8 text: UTF-16LE when it holds zero bytes, else as it is.
std::string TextoLog(const std::string& bytes) {
    if (bytes.find('\0') == std::string::npos) return bytes;
    const size_t inicio = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE ? 2 : 0;
    return DeUTF16LE(bytes, inicio);
}

void Recorta(std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    const size_t b = s.find_last_not_of(" \t\r\n");
    s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

const char* TVisitasGeocache::Tipo(int i) {
    return i >= 0 && i < int(std::size(kTipos)) ? kTipos[i] : "";
}

int TVisitasGeocache::NumeroTipos() {
    return int(std::size(kTipos));
}

void TVisitasGeocache::Olvida() {
    Visita() = TVisita();
}

bool TVisitasGeocache::Selecciona(const char* codigo) {
    TVisita& v = Visita();
    const char* c = codigo ? codigo : "";
    if (v.codigo == c) return true;
    v.fecha.Vacia();
    v.tipo.Vacia();
    v.comentario.Vacia();
    v.codigo = c;
    std::string bytes;
    const std::string ruta = RutaLog();
    if (ruta.empty() || !orvan_platform::ReadWholeFile(ruta.c_str(), bytes, kMaximoFichero)) return false;
    const std::string texto = TextoLog(bytes);
    const std::string prefijo = std::string(c) + ",";
    size_t pos = 0;
    while (pos < texto.size()) {
        size_t fin = texto.find_first_of("\r\n", pos);
        if (fin == std::string::npos) fin = texto.size();
        std::string linea = texto.substr(pos, fin - pos);
        pos = fin + 1;
        Recorta(linea);
        if (linea.compare(0, prefijo.size(), prefijo) != 0) continue;
        // Code, date, type and the comment, which may hold commas of its own.
        const size_t c1 = linea.find(',');
        const size_t c2 = linea.find(',', c1 + 1);
        if (c2 == std::string::npos) continue;
        const size_t c3 = linea.find(',', c2 + 1);
        if (c3 == std::string::npos) continue;
        v.fecha = linea.substr(c1 + 1, c2 - c1 - 1).c_str();
        v.tipo = linea.substr(c2 + 1, c3 - c2 - 1).c_str();
        v.comentario = linea.substr(c3 + 1).c_str();
        v.comentario.Saca_Comillas('"');
    }
    return true;
}

void TVisitasGeocache::Guarda() {
    TVisita& v = Visita();
    if (v.codigo.strlen() == 0 || v.fecha.strlen() == 0) return;
    if (v.tipo.strlen() == 0) v.tipo = kTipos[kTipoNoEncontrado];
    DString linea;
    linea << v.codigo << "," << v.fecha << "," << v.tipo << ",\"" << v.comentario << "\"\r\n";
    const std::string ruta = RutaLog();
    if (ruta.empty()) return;
    std::string bytes;
    if (orvan_platform::PathExists(ruta.c_str()) && !orvan_platform::ReadWholeFile(ruta.c_str(), bytes, kMaximoFichero))
        return;
    // The visit is written in the log's own encoding (a new log is UTF-16LE), so that the old visits and
    // the new one read alike.
    const bool utf16 = bytes.empty() || bytes.find('\0') != std::string::npos;
    if (utf16 && bytes.size() % 2 != 0) bytes.pop_back(); // a stray last byte the reader drops too
    int64_t offset = int64_t(bytes.size());
    if (v.codigo == v.ultimo_codigo.c_str() && v.ultimo_offset >= 0 && v.ultimo_offset <= offset)
        offset = v.ultimo_offset;
    bytes.resize(size_t(offset));
    // A last line without its end is ended first: the new visit must not join its comment.
    const std::string fin_linea = utf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n");
    const size_t unidad = utf16 ? 2 : 1;
    if (bytes.size() >= unidad) {
        const char ultimo = bytes[bytes.size() - unidad];
        const bool terminada = (ultimo == '\r' || ultimo == '\n') && (!utf16 || bytes.back() == '\0');
        const bool bom = utf16 && bytes.size() == 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
        if (!terminada && !bom) {
            bytes += fin_linea;
            offset = int64_t(bytes.size());
        }
    }
    bytes += utf16 ? AUTF16LE(linea.c_str()) : std::string(linea.c_str());
    // The copy gets a fresh name of its own, made exclusively: a planted link or a killed save's
    // leftover is never written through.
    orvan_platform::RemoveStaleTempsBeside(ruta.c_str());
    std::string temporal;
    if (!orvan_platform::CreateTempBeside(ruta.c_str(), false, temporal)) return;
    FILE* f = orvan_platform::OpenStream(temporal.c_str(), "wb");
    if (f == nullptr) {
        orvan_platform::RemoveFile(temporal.c_str());
        return;
    }
    const bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!orvan_platform::CloseStream(f) || !escrito || !orvan_platform::ReplaceFile(temporal.c_str(), ruta.c_str())) {
        orvan_platform::RemoveFile(temporal.c_str());
        return;
    }
    v.ultimo_codigo = v.codigo;
    v.ultimo_offset = offset;
}

void TVisitasGeocache::Valor_Campo(const char* codigo, int campo, TValCampo& valor) {
    Selecciona(codigo);
    const TVisita& v = Visita();
    switch (campo) {
    case CAMPO_VISITA_TIPO: {
        int i = 0;
        while (i < NumeroTipos() && v.tipo != kTipos[i])
            ++i;
        if (i == NumeroTipos()) i = kTipoNoEncontrado;
        valor.valor = i + 0.00001;
        valor.texto = kTipos[i];
        break;
    }
    case CAMPO_VISITA_FECHA:
        valor.texto = v.fecha;
        break;
    case CAMPO_VISITA_COMENTARIO:
        valor.texto = v.comentario;
        break;
    default:
        break;
    }
}

void TVisitasGeocache::Pon_Campo(const char* codigo, int campo, const char* texto) {
    Selecciona(codigo);
    TVisita& v = Visita();
    if (campo == CAMPO_VISITA_TIPO) v.tipo = texto ? texto : "";
    if (campo == CAMPO_VISITA_COMENTARIO) v.comentario = texto ? texto : "";
    TTempsLocal ahora;
    ahora.Set_Ahora();
    TTempsUTC comoUTC;
    comoUTC.SetSegs1970(ahora.Segs1970());
    DString fecha;
    comoUTC.A_str_ISO8601(fecha);
    v.fecha = fecha;
    Guarda();
}

TVisitasGeocache& VisitasGeocache() {
    static TVisitasGeocache log;
    return log;
}

void Anota_Visita(TVisitasGeocache& log, const char* codigo, int campo, const TValCampo& valor) {
    log.Pon_Campo(codigo, campo, valor.texto.c_str());
}

void Lista_Tipos_Visita(TVisitasGeocache& log, VectorP<TValCampo>& lista) {
    for (int i = 0; i < log.NumeroTipos(); ++i)
        lista.Inserta(new TValCampo(i, log.Tipo(i), nullptr));
}
