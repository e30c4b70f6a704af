// Code page service: conversions between code pages and UTF-16, the UTF-8 codec, the built-in letter
// maps and the table files (see codepages.h). The per-code-point text operations are in
// codepages_text.cpp.
//
// Table file "codepage*.dat" (all integers little-endian):
//   u16   length L of the header text (28)
//   L+1   "Orvandal-codepage table file" and a zero byte
//   u32   version: 1 or 2
//   u32   code page identifier
//   u32   first byte of the table: 128
//   u32   bytes per block: 128
//   u32   blocks (version 2 only; version 1 has one block)
//   ...   128 x blocks + 1 code units: u32 each in version 1 (low 16 bits used), u16 in version 2
//   4x256 version 2 only: fold, strict fold, upper and lower maps
#include "base/codepages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/codepages_internal.h"
#include "base/codepages_unicode.h"
#include "base/dstring.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "platform/file_system.h"
#include "platform/iconv_codepage.h"
#include "platform/program_dir.h"

namespace {

constexpr char kCabeceraTabla[] = "Orvandal-codepage table file";
constexpr int kLongitudCabecera = sizeof(kCabeceraTabla) - 1;
constexpr uint32_t kPrimerByteTabla = 128; // the table starts at byte 0x80
constexpr uint32_t kBytesPorBloque = 128;
constexpr size_t kMaxTamanoTabla = 1 << 20; // far above any real table; bounds the read
constexpr char kPatronTablas[] = "codepage*.dat";

// Whether a single-byte code page leaves the byte without a character (0x90 in Windows-1252).
bool Byte_Sin_Caracter(int32_t codepage, uint8_t byte) {
    if (Es_Codepage_Multibyte(codepage)) return false;
    const char c = static_cast<char>(byte);
    char16_t u[4];
    return orvan_platform::Iconv_A_UTF16(codepage, &c, 1, u, 4) < 0;
}

// Bytes -> UTF-16 through the system piece by piece, for a text it refuses whole: each character is the
// shortest run of bytes (up to four) that converts; a byte that starts none stands for the unit of its own
// value, as the system conversion does with the bytes a code page leaves undefined. The rest of the text
// keeps its characters.
std::u16string A_UTF16_Por_Piezas(int32_t codepage, const uint8_t* b, int32_t n) {
    std::u16string r;
    for (int32_t i = 0; i < n;) {
        int32_t usados = 0;
        for (int32_t len = 1; len <= 4 && i + len <= n && usados == 0; len++) {
            char16_t tmp[8];
            const auto* pieza = reinterpret_cast<const char*>(b + i);
            const int32_t k = orvan_platform::Iconv_A_UTF16(codepage, pieza, len, tmp, 8);
            if (k >= 0) {
                r.append(tmp, static_cast<size_t>(k));
                usados = len;
            }
        }
        if (usados == 0) {
            r += static_cast<char16_t>(b[i]);
            usados = 1;
        }
        i += usados;
    }
    return r;
}

// Cache value meaning "nothing cached": no table can have code page 0xFFFFFFFF.
constexpr uint64_t kCacheVacia = UINT64_MAX;

uint64_t Empaqueta_Cache(int32_t codepage, int index, int generacion) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(codepage)) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(index)) << 16) | static_cast<uint16_t>(generacion);
}

bool Leer_Fichero(const char* path, std::string& datos) {
    return orvan_platform::ReadWholeFile(path, datos, kMaxTamanoTabla);
}

bool Coincide_Patron_Tabla(const std::string& nombre) {
    // "codepage*.dat", without regard to case: the tables were named on a case-insensitive system.
    constexpr size_t kPrefijo = 8; // "codepage"
    constexpr size_t kSufijo = 4;  // ".dat"
    if (nombre.size() < kPrefijo + kSufijo) return false;
    return Dstrncmpi(nombre.c_str(), kPatronTablas, static_cast<int>(kPrefijo)) == 0 &&
           Dstrcmpi(nombre.c_str() + nombre.size() - kSufijo, ".dat") == 0;
}

// Reverse search of a table: the byte of the last entry equal to the unit, or 0 when none.
uint8_t Busca_Inversa(const TCodePageOrvan& t, char16_t unidad) {
    for (int i = t.NumUnidades() - 1; i >= 0; i--)
        if (t.unidades[i] == unidad) return static_cast<uint8_t>(0x80 + i % TCodePageOrvan::kBytesPerBlock);
    return 0;
}

bool Es_Sustituto_Alto(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool Es_Sustituto_Bajo(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UTF-8 codec

int UTF8_Codifica(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (cp >> 18));
        out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (cp & 0x3F));
        return 4;
    }
    return 0;
}

int UTF8_Decodifica(const char* s, int n, uint32_t& cp) {
    if (n <= 0) {
        cp = 0;
        return 0;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(s);
    uint8_t c = b[0];
    int continuaciones;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        continuaciones = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        continuaciones = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        continuaciones = 3;
        cp = c & 0x07;
    } else {
        cp = kUnicodeReplacement; // a lone continuation byte or 0xF8-0xFF
        return 1;
    }
    if (n <= continuaciones) {
        cp = kUnicodeReplacement;
        return 1;
    }
    for (int k = 1; k <= continuaciones; k++) {
        if ((b[k] & 0xC0) != 0x80) {
            cp = kUnicodeReplacement;
            return 1;
        }
        cp = (cp << 6) | (b[k] & 0x3F);
    }
    if (cp > 0x10FFFF) {
        cp = kUnicodeReplacement; // beyond Unicode: F5-F7 lead bytes
        return 1;
    }
    return continuaciones + 1;
}

// ---------------------------------------------------------------------------------------------
// The service

TGestorCodepages::TGestorCodepages() : cache_(kCacheVacia) {}

TGestorCodepages::~TGestorCodepages() = default;

TGestorCodepages& TGestorCodepages::Global() {
    // Never destroyed: strings in other static objects may still convert while the process ends.
    static TGestorCodepages* gestor = new TGestorCodepages;
    return *gestor;
}

void TGestorCodepages::DeleteGlobals() {
    Global().Descarga_Tablas();
}

void TGestorCodepages::Descarga_Tablas() {
    std::lock_guard<std::mutex> lock(carga_);
    int n = num_tablas_.exchange(0, std::memory_order_acq_rel);
    cache_.store(kCacheVacia, std::memory_order_release);
    for (int i = 0; i < n; i++)
        tablas_[i].reset();
}

const TCodePageOrvan* TGestorCodepages::Tabla(int index) const {
    if (index < 0 || index >= NumTablas()) return nullptr;
    return tablas_[index].get();
}

int TGestorCodepages::Busca_Codepage(int32_t codepage) const {
    if (codepage == 0) codepage = kCodepageWestern;
    int n = NumTablas();
    // The generation (the table count) is part of the cached value, so an answer cached before a
    // table was published is never taken for the present one.
    uint64_t cache = cache_.load(std::memory_order_acquire);
    if (cache != kCacheVacia && static_cast<int32_t>(cache >> 32) == codepage && static_cast<int>(cache & 0xFFFF) == n)
        return static_cast<int16_t>((cache >> 16) & 0xFFFF);
    int index = -1;
    for (int i = 0; i < n; i++) {
        if (tablas_[i]->codepage == codepage) {
            index = i;
            break;
        }
    }
    cache_.store(Empaqueta_Cache(codepage, index, n), std::memory_order_release);
    return index;
}

// ---------------------------------------------------------------------------------------------
// Table files

int TGestorCodepages::Carga_Codepages() {
    std::string carpeta = orvan_platform::Program_Data_Dir();
    if (!carpeta.empty() && carpeta.back() != '/') carpeta += '/';
    carpeta += "symbols/codepages";
    return Carga_Codepages(carpeta.c_str());
}

int TGestorCodepages::Carga_Codepages(const char* carpeta) {
    std::vector<std::string> ficheros;
    if (carpeta && *carpeta) {
        std::string prefijo = carpeta;
        if (prefijo.back() != '/' && prefijo.back() != '\\') prefijo += '/';
        orvan_platform::ListFolderFiles(carpeta, [&](const char* nombre) {
            if (Coincide_Patron_Tabla(nombre)) ficheros.push_back(prefijo + nombre);
        });
    }
    std::sort(ficheros.begin(), ficheros.end());
    for (const std::string& f : ficheros)
        Carga_Codepage(f.c_str());
    std::string linea = "Codepages " + std::to_string(ficheros.size()) + " " + kPatronTablas;
    RegistraComun(linea.c_str(), true);
    return static_cast<int>(ficheros.size());
}

bool TGestorCodepages::Carga_Codepage(const char* fichero) {
    std::string datos;
    if (!fichero || !Leer_Fichero(fichero, datos)) return false;
    auto tabla = std::make_unique<TCodePageOrvan>();
    if (!Lee_Tabla(datos, *tabla)) return false;
    std::lock_guard<std::mutex> lock(carga_);
    int n = num_tablas_.load(std::memory_order_relaxed);
    if (n >= kMaxTablas) return false;
    tablas_[n] = std::move(tabla);
    num_tablas_.store(n + 1, std::memory_order_release);
    return true;
}

bool TGestorCodepages::Lee_Tabla(const std::string& datos, TCodePageOrvan& tabla) const {
    ByteCursor r(datos.data(), datos.size());
    // The header text and its zero byte; the zero is not looked at.
    if (r.U16() != kLongitudCabecera ||
        r.Text(kLongitudCabecera + 1).substr(0, kLongitudCabecera) != std::string_view(kCabeceraTabla))
        return false;
    uint32_t version = r.U32();
    if (!r.Ok() || (version != 1 && version != 2)) return false;
    uint32_t codepage = r.U32();
    uint32_t primero = r.U32();
    uint32_t por_bloque = r.U32();
    if (!r.Ok() || primero != kPrimerByteTabla || por_bloque != kBytesPorBloque) return false;
    uint32_t bloques = version == 2 ? r.U32() : 1;
    if (!r.Ok() || bloques < 1 || bloques > TCodePageOrvan::kMaxBlocks) return false;
    // A table must not take over the code pages the service converts itself.
    int32_t cp = static_cast<int32_t>(codepage);
    if (cp <= kCodepageSystemAnsi || cp == 2 || cp == kCodepageUTF8 || cp == kCodepageUTF16 ||
        cp == kCodepageUTF16File || cp == kCodepageUTF16 + 1)
        return false;
    tabla.codepage = -1; // kept out of any lookup until it is complete
    tabla.bloques = static_cast<int32_t>(bloques);
    for (int i = 0; i < tabla.NumUnidades(); i++)
        tabla.unidades[i] = static_cast<char16_t>((version == 1 ? r.U32() : r.U16()) & 0xFFFF);
    if (!r.Ok()) return false;
    if (version == 2) {
        uint8_t* mapas[] = {tabla.simplifica, tabla.simplifica_estricto, tabla.mayusculas, tabla.minusculas};
        for (uint8_t* m : mapas) {
            std::span<const uint8_t> p = r.Bytes(256);
            if (!r.Ok()) return false;
            std::memcpy(m, p.data(), 256);
        }
    } else {
        const TMapasCodepage& internos = Mapas_Internos(cp);
        std::memcpy(tabla.simplifica, internos.simplifica, 256);
        std::memcpy(tabla.simplifica_estricto, internos.simplifica_estricto, 256);
        std::memcpy(tabla.mayusculas, internos.mayusculas_ext, 256);
        std::memcpy(tabla.minusculas, internos.minusculas_ext, 256);
    }
    tabla.codepage = cp;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Conversions

int TGestorCodepages::A_UTF16(int32_t codepage, const char* s, int32_t n, char16_t* out, int32_t room) const {
    if (n <= 0 || !s) {
        if (out && room > 0) out[0] = 0;
        return 1;
    }
    codepage = Codepage_Efectivo(codepage);
    const auto* b = reinterpret_cast<const uint8_t*>(s);
    int index = Busca_Codepage(codepage);
    if (index >= 0) {
        if (!out) return n + 1;
        if (room < n) return 0;
        const TCodePageOrvan& t = *tablas_[index];
        auto letra = [&](int i) -> uint32_t {
            if (i < 0 || i >= n) return 0;
            return b[i] < 0x80 ? b[i] : t.unidades[b[i] - 0x80];
        };
        for (int i = 0; i < n; i++) {
            if (b[i] < 0x80) {
                out[i] = b[i];
                continue;
            }
            int k = b[i] - 0x80;
            char16_t u = t.unidades[k];
            if (t.bloques == TCodePageOrvan::kMaxBlocks) {
                // Form 2 initial (block 1), 3 medial (block 2), 1 final (block 3).
                static constexpr int kBloqueDeForma[] = {0, 3, 1, 2};
                int bloque = kBloqueDeForma[Arabe_Forma_Contextual(letra(i - 1), u, letra(i + 1))];
                char16_t forma = t.unidades[bloque * TCodePageOrvan::kBytesPerBlock + k];
                if (forma) u = forma;
            }
            out[i] = u;
        }
        if (room > n) out[n] = 0;
        return n + 1;
    }
    if (codepage == kCodepageUTF8) {
        int units = 0;
        for (int i = 0; i < n;) {
            uint32_t cp;
            i += UTF8_Decodifica(s + i, n - i, cp);
            units += cp > 0xFFFF ? 2 : 1;
        }
        if (!out) return units + 1;
        if (room < units) return 0;
        int o = 0;
        for (int i = 0; i < n;) {
            uint32_t cp;
            i += UTF8_Decodifica(s + i, n - i, cp);
            if (cp > 0xFFFF) {
                cp -= 0x10000;
                out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
                out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                out[o++] = static_cast<char16_t>(cp);
            }
        }
        if (ArabicShaping()) {
            Normaliza_Arabe(out, units);
            Forma_Arabe(out, units);
        }
        if (room > units) out[units] = 0;
        return units + 1;
    }
    int32_t r = orvan_platform::Iconv_A_UTF16(codepage, s, n, out, out ? room : 0);
    if (r >= 0) {
        if (out && room > r) out[r] = 0;
        return r + 1;
    }
    if (orvan_platform::Iconv_Nombre_Charset(codepage)) {
        // Some byte has no character (or a sequence is cut): piece by piece, keeping the others right.
        const std::u16string u = A_UTF16_Por_Piezas(codepage, b, n);
        const auto unidades = static_cast<int32_t>(u.size());
        if (!out) return unidades + 1;
        if (room < unidades) return 0;
        std::copy(u.begin(), u.end(), out);
        if (room > unidades) out[unidades] = 0;
        return unidades + 1;
    }
    // No system conversion for this code page: every byte stands for the unit of the same value.
    if (!out) return n + 1;
    if (room < n) return 0;
    for (int i = 0; i < n; i++)
        out[i] = b[i];
    if (room > n) out[n] = 0;
    return n + 1;
}

int TGestorCodepages::De_UTF16(int32_t codepage, const char16_t* w, int32_t n, char* out, int32_t room) const {
    if (n < 0) n = w ? static_cast<int32_t>(std::char_traits<char16_t>::length(w)) : 0;
    if (n == 0 || !w) {
        if (out && room > 0) out[0] = 0;
        return 1;
    }
    codepage = Codepage_Efectivo(codepage);
    int index = Busca_Codepage(codepage);
    if (index >= 0) {
        if (!out) return n + 1;
        if (room < n) return 0;
        const TCodePageOrvan& t = *tablas_[index];
        for (int i = 0; i < n; i++) {
            if (w[i] < 0x80) {
                out[i] = static_cast<char>(w[i]);
            } else {
                uint8_t c = Busca_Inversa(t, w[i]);
                out[i] = c ? static_cast<char>(c) : '?';
            }
        }
        if (room > n) out[n] = 0;
        return n + 1;
    }
    if (codepage == kCodepageUTF8) {
        if (!out) return 3 * n + 1; // at most 3 bytes per unit; a pair of units takes 4
        int o = 0;
        for (int i = 0; i < n; i++) {
            char tmp[4];
            int len;
            char16_t u = w[i];
            if (Es_Sustituto_Alto(u) && i + 1 < n && Es_Sustituto_Bajo(w[i + 1])) {
                uint32_t cp = 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (w[i + 1] - 0xDC00);
                len = UTF8_Codifica(cp, tmp);
                i++;
            } else if (Es_Sustituto_Alto(u) || Es_Sustituto_Bajo(u)) {
                // A surrogate without its partner has no UTF-8 form.
                tmp[0] = '?';
                len = 1;
            } else {
                len = UTF8_Codifica(u, tmp);
            }
            if (room - o < len) return 0;
            std::memcpy(out + o, tmp, static_cast<size_t>(len));
            o += len;
        }
        if (room > o) out[o] = 0;
        return o + 1;
    }
    int32_t r = orvan_platform::Iconv_De_UTF16(codepage, w, n, out, out ? room : 0);
    if (r < 0 && orvan_platform::Iconv_Nombre_Charset(codepage)) {
        // Some unit has no byte form: convert piece by piece, "?" for each such character, as the
        // system conversion does with its default character. A unit U+0080 to U+00FF whose byte the
        // single-byte code page leaves without a character goes back to that byte, as reading gave it.
        std::string bytes;
        bool ok = true;
        for (int i = 0; i < n && ok; i++) {
            int len = (Es_Sustituto_Alto(w[i]) && i + 1 < n && Es_Sustituto_Bajo(w[i + 1])) ? 2 : 1;
            char tmp[16];
            int32_t k = orvan_platform::Iconv_De_UTF16(codepage, w + i, len, tmp, sizeof(tmp));
            if (k > 0)
                bytes.append(tmp, static_cast<size_t>(k));
            else if (w[i] >= 0x80 && w[i] <= 0xFF && Byte_Sin_Caracter(codepage, static_cast<uint8_t>(w[i])))
                bytes += static_cast<char>(w[i]);
            else
                bytes += '?';
            i += len - 1;
        }
        if (ok && (!out || static_cast<size_t>(room) >= bytes.size())) {
            if (out) std::memcpy(out, bytes.data(), bytes.size());
            r = static_cast<int32_t>(bytes.size());
        }
    }
    if (r >= 0) {
        if (out && room > r) out[r] = 0;
        return r + 1;
    }
    // No conversion for this code page: each unit becomes its low byte.
    if (!out) return n + 1;
    if (room < n) return 0;
    for (int i = 0; i < n; i++) {
        char c = static_cast<char>(w[i] & 0xFF);
        out[i] = c ? c : '?';
    }
    if (room > n) out[n] = 0;
    return n + 1;
}

uint8_t TGestorCodepages::Tecla_Desde_UTF16(char16_t unidad, int32_t codepage) const {
    int index = unidad < 0x80 ? -1 : Busca_Codepage(Codepage_Efectivo(codepage));
    if (index < 0) return static_cast<uint8_t>(unidad);
    uint8_t c = Busca_Inversa(*tablas_[index], unidad);
    return c ? c : '?';
}

// ---------------------------------------------------------------------------------------------
// Per-byte maps

uint8_t TGestorCodepages::Simplifica_Caracter(uint8_t c, int32_t codepage, bool estricto) const {
    codepage = Codepage_Efectivo(codepage);
    int index = Busca_Codepage(codepage);
    if (index >= 0) return estricto ? tablas_[index]->simplifica_estricto[c] : tablas_[index]->simplifica[c];
    const TMapasCodepage& m = Mapas_Internos(codepage);
    return estricto ? m.simplifica_estricto[c] : m.simplifica[c];
}

uint8_t TGestorCodepages::Mayuscula_Caracter(uint8_t c, int32_t codepage, bool extendido) const {
    if (c < 0x80 || !extendido) return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
    codepage = Codepage_Efectivo(codepage);
    int index = Busca_Codepage(codepage);
    if (index >= 0) return tablas_[index]->mayusculas[c];
    return Mapas_Internos(codepage).mayusculas_ext[c];
}

uint8_t TGestorCodepages::Minuscula_Caracter(uint8_t c, int32_t codepage, bool extendido) const {
    if (c < 0x80 || !extendido) return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
    codepage = Codepage_Efectivo(codepage);
    int index = Busca_Codepage(codepage);
    if (index >= 0) return tablas_[index]->minusculas[c];
    return Mapas_Internos(codepage).minusculas_ext[c];
}

// ---------------------------------------------------------------------------------------------
// Names

bool TGestorCodepages::EsRightToLeft(int32_t codepage) {
    return codepage == kCodepageHebrew || codepage == kCodepageArabic;
}

DString TGestorCodepages::Nombre_Codepage(int32_t codepage) {
    return codepage == kCodepageUTF8 ? DString("UTF-8") : DString();
}

int32_t TGestorCodepages::Codepage_De_Nombre(const char* nombre) {
    if (!nombre) return -1;
    if (Dstrcmpi(nombre, "UTF-8") == 0) return kCodepageUTF8;
    if (Dstrcmpi(nombre, "ISO-8859-1") == 0) return kCodepageLatin1;
    return -1;
}
