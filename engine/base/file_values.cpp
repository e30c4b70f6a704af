// The typed layer of TFicheroZVK: values as text tokens (mode 0x8) or little-endian bytes (0x10),
// lines with comments, pushed-back characters, byte-order marks and code page conversion. Everything
// goes through the virtual transfers, so it works unchanged on the memory file.
//
// Binary layouts:
//   char, bool                1 byte (bool reads any non-zero byte as true)
//   short                     2 bytes      int, unsigned         4 bytes
//   long, long long (64-bit)  8 bytes      float / double        IEEE 4 / 8 bytes
//   string written            16-bit length L = min(length, 32767), then L + 1 bytes (text and zero;
//                             a longer text is cut to 32768 text bytes)
//   string read               length of ancho_longitud bytes (1, 2 or 4), then length + 1 bytes
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_backends.h"
#include "base/time_values.h"

namespace {

constexpr int32_t kLineaMax = 19999;     // characters kept of a line when the caller gives no limit
constexpr int32_t kStringBinMax = 32767; // longest length of a binary string written
constexpr int32_t kFprintfBuffer = 2000;
constexpr int32_t kTiempoBin = 28; // bytes of a binary time record

template <class T> void ToLE(T v, uint8_t* out) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(u >> (8 * i));
}

template <class T> T FromLE(const uint8_t* in) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
    return static_cast<T>(u);
}

bool EsBlancoFinal(char c) {
    return c == ' ' || c == '\t';
}

// Index of the first byte of p[0, n) that ends a line piece (CR, LF, 0 or 0xFF, and ';' for the
// commented lines); n when none. Sixteen bytes at a time through the compiler's portable vector type;
// the lanes that match become one bit each (the SSE2 instruction for it where there is one).
template <bool kComentario> size_t FinDeTramo(const char* p, size_t n) {
    typedef unsigned char V16 __attribute__((vector_size(16)));
    typedef char S16 __attribute__((vector_size(16)));
    auto bits = [](const char* q) -> uint32_t {
        V16 v;
        std::memcpy(&v, q, 16);
        auto m = (v == '\r') | (v == '\n') | (v == 0) | (v == 0xFF);
        if (kComentario) m |= (v == ';');
#if defined(__SSE2__)
        return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<S16>(m)));
#else
        uint64_t a, b;
        std::memcpy(&a, &m, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&m) + 8, 8);
        // The top bit of each byte, lowest byte first, gathered into one byte by a multiplication.
        constexpr uint64_t kAltos = 0x8080808080808080u;
        constexpr uint64_t kJunta = 0x0002040810204081u;
        return static_cast<uint32_t>(((a & kAltos) * kJunta) >> 56 | (((b & kAltos) * kJunta) >> 56) << 8);
#endif
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const uint32_t m = bits(p + i) | bits(p + i + 16) << 16;
        if (m) return i + static_cast<size_t>(__builtin_ctz(m));
    }
    for (; i + 16 <= n; i += 16) {
        const uint32_t m = bits(p + i);
        if (m) return i + static_cast<size_t>(__builtin_ctz(m));
    }
    for (; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\r' || c == '\n' || c == 0 || c == 0xFF || (kComentario && c == ';')) return i;
    }
    return n;
}

} // namespace

// ---- Helpers ----

bool TFicheroZVK::PonPos(int64_t pos) {
    if (pos >= INT32_MIN && pos <= INT32_MAX) return Posicionate(static_cast<int32_t>(pos));
    return Posicionate64(pos);
}

// The size through the virtual operation when there is no back end (the memory file).
int64_t TFicheroZVK::TamanyoV() {
    return back ? FileSize64() : FileSize();
}

// Reads one character: the pushed-back ones first, then straight from the read window when the
// character is loaded, else through fgetc_dir. False at the end of the file.
bool TFicheroZVK::LeeCar(char& c) {
    if (!pendientes.empty()) {
        c = pendientes.back();
        pendientes.pop_back();
        return true;
    }
    if (ventana && !ventana_fallo && ventana_pos >= ventana_inicio && ventana_pos < ventana_fin) {
        c = static_cast<char>(ventana[ventana_pos - ventana_inicio]);
        ++ventana_pos;
        return true;
    }
    c = fgetc_dir();
    return c != 0 || !eof();
}

bool TFicheroZVK::Fin() {
    return pendientes.empty() && eof();
}

bool TFicheroZVK::EsSeparadorToken(char c) const {
    return c == '\r' || c == '\n' || c == 0 || std::strchr(separadores.c_str(), c) != nullptr;
}

void TFicheroZVK::PonTokenText(const char* text, int32_t len) {
    PonTokenBin(text, len);
    if (separador) PonTokenBin(&separador, 1);
}

void TFicheroZVK::get_dato_texto(DString& token) {
    if (!(modo & kTexto) || !(modo & kLee)) throw "Error en get_dato_texto";
    char c = 0;
    do {
        if (!LeeCar(c)) return;
    } while (EsSeparadorToken(c));
    std::string t(1, c);
    while (LeeCar(c) && !EsSeparadorToken(c))
        t += c;
    token = t.c_str();
}

void TFicheroZVK::TransformStrCodepage(DString& text) {
    int32_t def = GetProgramDefaultCodepage();
    // 0 (no mark understood) and the UTF-16 marker are not 8-bit code pages to convert from.
    if (codepage <= 0 || codepage == kCpUtf16 || codepage == def) return;
    text.SetCodepage(codepage);
    text.ChangeCodepage(def);
}

// ---- Writing ----

TFicheroZVK& TFicheroZVK::operator<<(const char* text) {
    const char* t = text ? text : "";
    size_t len = std::strlen(t);
    if (modo & kTexto) PonTokenText(t, static_cast<int32_t>(std::min<size_t>(len, INT32_MAX)));
    if (modo & kBinario) {
        int32_t l = static_cast<int32_t>(std::min<size_t>(len, kStringBinMax));
        uint8_t b[2];
        ToLE<uint16_t>(static_cast<uint16_t>(l), b);
        PonTokenBin(b, 2);
        PonTokenBin(t, l + 1);
    }
    return *this;
}

#define ORVAN_BIN_WRITE(T, v)                                                                                          \
    do {                                                                                                               \
        uint8_t b_[sizeof(T)];                                                                                         \
        ToLE<T>(static_cast<T>(v), b_);                                                                                \
        PonTokenBin(b_, sizeof(T));                                                                                    \
    } while (0)

TFicheroZVK& TFicheroZVK::operator<<(char v) {
    if (modo & kTexto) PonTokenText(&v, 1);
    if (modo & kBinario) PonTokenBin(&v, 1);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator<<(unsigned char v) {
    return *this << static_cast<char>(v);
}

TFicheroZVK& TFicheroZVK::operator<<(bool v) {
    if (modo & kTexto) PonTokenText(v ? "1" : "0", 1);
    if (modo & kBinario) ORVAN_BIN_WRITE(uint8_t, v ? 1 : 0);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator<<(short v) {
    if (modo & kTexto)
        *this << static_cast<int>(v);
    else if (modo & kBinario)
        ORVAN_BIN_WRITE(int16_t, v);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator<<(unsigned short v) {
    return *this << static_cast<short>(v);
}

TFicheroZVK& TFicheroZVK::operator<<(int v) {
    if (modo & kTexto) {
        std::string t = std::to_string(v);
        PonTokenText(t.c_str(), static_cast<int32_t>(t.size()));
    }
    if (modo & kBinario) ORVAN_BIN_WRITE(int32_t, v);
    return *this;
}

// Text shows the value as a signed 32-bit number, so it reads back into the same bits.
TFicheroZVK& TFicheroZVK::operator<<(unsigned int v) {
    return *this << static_cast<int>(v);
}

// 64-bit values keep all their digits in text.
TFicheroZVK& TFicheroZVK::operator<<(long long v) {
    if (modo & kTexto) {
        std::string t = std::to_string(v);
        PonTokenText(t.c_str(), static_cast<int32_t>(t.size()));
    }
    if (modo & kBinario) ORVAN_BIN_WRITE(int64_t, v);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator<<(long v) {
    return *this << static_cast<long long>(v);
}
TFicheroZVK& TFicheroZVK::operator<<(unsigned long v) {
    return *this << static_cast<long long>(v);
}
TFicheroZVK& TFicheroZVK::operator<<(unsigned long long v) {
    return *this << static_cast<long long>(v);
}

TFicheroZVK& TFicheroZVK::operator<<(double v) {
    if (modo & kTexto) {
        DString t; // a fresh string appends one decimal
        t << v;
        PonTokenText(t.c_str(), t.strlen());
    }
    if (modo & kBinario) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        ORVAN_BIN_WRITE(uint64_t, bits);
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator<<(float v) {
    if (modo & kTexto) {
        DString t;
        t << static_cast<double>(v);
        PonTokenText(t.c_str(), t.strlen());
    }
    if (modo & kBinario) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        ORVAN_BIN_WRITE(uint32_t, bits);
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator<<(const TDifTemps& v) {
    return *this << v.segs;
}

TFicheroZVK& TFicheroZVK::operator<<(const TTemps& v) {
    if (modo & kTexto) {
        DString t;
        v.A_str_dd_mmm_aa_Hora(t);
        PonTokenText(t.c_str(), t.strlen());
    }
    if (modo & kBinario) {
        uint8_t b[kTiempoBin] = {0};
        const int32_t campos[] = {v.dia, v.mes, v.anyo, v.hora, v.minuto};
        for (int i = 0; i < 5; ++i)
            ToLE<int32_t>(campos[i], b + 4 + 4 * i);
        uint32_t bits;
        std::memcpy(&bits, &v.segundos, sizeof bits);
        ToLE<uint32_t>(bits, b + 24);
        PonTokenBin(b, kTiempoBin);
    }
    return *this;
}

#undef ORVAN_BIN_WRITE

// ---- Reading ----

namespace {

// Reads sizeof(T) little-endian bytes; v is unchanged when the read fails.
template <class T> void LeeBin(TFicheroZVK& f, T& v) {
    uint8_t b[sizeof(T)];
    if (f.LeeTokenBin(b, sizeof(T))) v = FromLE<T>(b);
}

} // namespace

TFicheroZVK& TFicheroZVK::operator>>(char& v) {
    if (modo & kTexto) {
        v = fgetc();
    } else if (modo & kBinario) {
        LeeBin(*this, v);
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(unsigned char& v) {
    char c = static_cast<char>(v);
    *this >> c;
    v = static_cast<unsigned char>(c);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(bool& v) {
    if (modo & kTexto) {
        DString t;
        get_dato_texto(t);
        v = t.atoi() != 0;
    }
    if (modo & kBinario) {
        uint8_t b = v ? 1 : 0;
        LeeBin(*this, b);
        v = b != 0;
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(short& v) {
    if (modo & kTexto) {
        DString t;
        get_dato_texto(t);
        v = static_cast<short>(t.atoi());
    }
    if (modo & kBinario) LeeBin(*this, v);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(unsigned short& v) {
    short s = static_cast<short>(v);
    *this >> s;
    v = static_cast<unsigned short>(s);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(int& v) {
    if (modo & kTexto) {
        DString t;
        get_dato_texto(t);
        v = t.atoi();
    }
    if (modo & kBinario) LeeBin(*this, v);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(unsigned int& v) {
    int s = static_cast<int>(v);
    *this >> s;
    v = static_cast<unsigned int>(s);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(long long& v) {
    if (modo & kTexto) {
        DString t;
        get_dato_texto(t);
        v = t.atoi64();
    }
    if (modo & kBinario) {
        int64_t x = v;
        LeeBin(*this, x);
        v = x;
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(long& v) {
    long long x = v;
    *this >> x;
    v = static_cast<long>(x);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(unsigned long& v) {
    long long x = static_cast<long long>(v);
    *this >> x;
    v = static_cast<unsigned long>(x);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(unsigned long long& v) {
    long long x = static_cast<long long>(v);
    *this >> x;
    v = static_cast<unsigned long long>(x);
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(double& v) {
    if (modo & kTexto) {
        DString t;
        get_dato_texto(t);
        v = t.atof();
    }
    if (modo & kBinario) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        LeeBin(*this, bits);
        std::memcpy(&v, &bits, sizeof bits);
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(float& v) {
    if (modo & kTexto) {
        DString t;
        get_dato_texto(t);
        v = static_cast<float>(t.atof());
    }
    if (modo & kBinario) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        LeeBin(*this, bits);
        std::memcpy(&v, &bits, sizeof bits);
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(TDifTemps& v) {
    return *this >> v.segs;
}

TFicheroZVK& TFicheroZVK::operator>>(TTemps& v) {
    if (modo & kTexto) {
        DString fecha, hora;
        get_dato_texto(fecha);
        get_dato_texto(hora);
        fecha << ' ' << hora;
        v.Lee_Fecha_dd_mmm_aaaa_Hora(fecha.c_str());
    }
    if (modo & kBinario) {
        uint8_t b[kTiempoBin];
        if (LeeTokenBin(b, kTiempoBin)) {
            v.dia = FromLE<int32_t>(b + 4);
            v.mes = FromLE<int32_t>(b + 8);
            v.anyo = FromLE<int32_t>(b + 12);
            v.hora = FromLE<int32_t>(b + 16);
            v.minuto = FromLE<int32_t>(b + 20);
            uint32_t bits = FromLE<uint32_t>(b + 24);
            std::memcpy(&v.segundos, &bits, sizeof bits);
        }
    }
    return *this;
}

TFicheroZVK& TFicheroZVK::operator>>(DString& v) {
    if (modo & kTexto) get_dato_texto(v);
    if (modo & kBinario) {
        int32_t ancho = (ancho_longitud == 1 || ancho_longitud == 4) ? ancho_longitud : 2;
        uint8_t b[4] = {0, 0, 0, 0};
        if (!LeeTokenBin(b, ancho)) {
            v = "";
            return *this;
        }
        int64_t len = ancho == 1 ? b[0] : (ancho == 2 ? FromLE<uint16_t>(b) : FromLE<int32_t>(b));
        // A length that the rest of the file cannot hold is corrupt: nothing is allocated for it.
        int64_t quedan = TamanyoV() - PosActual64();
        if (len < 0 || len + 1 > quedan) {
            v = "";
            return *this;
        }
        std::vector<char> buf(static_cast<size_t>(len) + 1);
        bool ok = LeeTokenBin(buf.data(), static_cast<int32_t>(len + 1));
        buf[static_cast<size_t>(len)] = 0;
        v = ok ? buf.data() : "";
        TransformStrCodepage(v);
    }
    return *this;
}

// ---- Characters and lines ----

char TFicheroZVK::fgetc() {
    char c = 0;
    if (!LeeCar(c)) c = 0;
    return c;
}

void TFicheroZVK::Unget(char c) {
    pendientes.push_back(c);
}

void TFicheroZVK::Unget(const char* text) {
    if (!text) return;
    for (size_t i = std::strlen(text); i > 0; --i)
        pendientes.push_back(text[i - 1]);
}

bool TFicheroZVK::Lee_Str_Hasta(DString& text, char c) {
    std::string t;
    char ch = 0;
    bool hallado = false;
    while (LeeCar(ch)) {
        if (ch == c) {
            hallado = true;
            break;
        }
        t += ch;
    }
    text << t.c_str();
    return hallado;
}

bool TFicheroZVK::Lee_Str_Hasta_alguno(DString& text, const char* set, char& found) {
    std::string t;
    char ch = 0;
    bool hallado = false;
    while (LeeCar(ch)) {
        if (ch && set && std::strchr(set, ch)) {
            found = ch;
            hallado = true;
            break;
        }
        t += ch;
    }
    text << t.c_str();
    return hallado;
}

void TFicheroZVK::Skip(const char* set) {
    char ch = 0;
    while (LeeCar(ch)) {
        if (!ch || !set || !std::strchr(set, ch)) {
            Unget(ch);
            return;
        }
    }
}

// Sets text to the n bytes at p with the file's code page conversion: the line readers' last step.
void TFicheroZVK::PonLinea(DString& text, const char* p, size_t n) {
    if (n > 0)
        std::memcpy(text.pchar(static_cast<int>(n), true), p, n);
    else
        text = "";
    TransformStrCodepage(text);
}

int32_t TFicheroZVK::get_linea(DString& text, int32_t n) {
    const size_t limite = static_cast<size_t>(n < 1 ? kLineaMax : n - 1);
    auto cuenta = [this](char c) {
        if (c == '\r' || (c == '\n' && anterior != '\r')) ++lineas;
    };
    if (pendientes.empty() && ventana && !ventana_fallo && ventana_pos >= ventana_inicio && ventana_pos < ventana_fin) {
        // The common case: the blanks before the line, the line and its end all lie in the window and the
        // line has no comment. Nothing is taken from the file unless the whole line is; otherwise the
        // character-by-character reading below does the same work.
        const char* base = reinterpret_cast<const char*>(ventana.get()) + (ventana_pos - ventana_inicio);
        const size_t hay = static_cast<size_t>(ventana_fin - ventana_pos);
        size_t i = 0;
        while (i < hay && (base[i] == ' ' || base[i] == '\t' || base[i] == '\r' || base[i] == '\n'))
            ++i;
        const size_t j = i < hay ? i + FinDeTramo<true>(base + i, hay - i) : hay;
        if (j > i && j < hay && (base[j] == '\r' || base[j] == '\n')) {
            for (size_t k = 0; k < i; ++k) {
                cuenta(base[k]);
                anterior = base[k];
            }
            anterior = base[j - 1];
            const int32_t resultado = lineas;
            cuenta(base[j]);
            anterior = base[j];
            ventana_pos += static_cast<int64_t>(j + 1);
            size_t largo = std::min(j - i, limite);
            while (largo > 0 && EsBlancoFinal(base[i + largo - 1]))
                --largo;
            if (largo == 4 && std::memcmp(base + i, "VOID", 4) == 0) largo = 0;
            PonLinea(text, base + i, largo);
            return resultado;
        }
    }
    std::string& t = linea;
    t.clear();
    int32_t resultado = lineas;
    char c = 0;
    bool fin = false;
    do {
        t.clear();
        for (;;) {
            if (!LeeCar(c)) {
                fin = true;
                break;
            }
            if (c != '\t' && c != '\n' && c != '\r' && c != ' ') break;
            cuenta(c);
            anterior = c;
        }
        if (fin) {
            resultado = lineas;
            break;
        }
        while (c != '\r' && c != '\n' && c != ';' && c != 0 && static_cast<unsigned char>(c) != 0xFF) {
            anterior = c;
            if (t.size() < limite) t += c;
            if (pendientes.empty() && ventana && !ventana_fallo && ventana_pos >= ventana_inicio &&
                ventana_pos < ventana_fin) {
                // The rest of the line's run straight from the window.
                const char* base = reinterpret_cast<const char*>(ventana.get()) + (ventana_pos - ventana_inicio);
                const size_t k = FinDeTramo<true>(base, static_cast<size_t>(ventana_fin - ventana_pos));
                if (k > 0) {
                    t.append(base, std::min(k, limite > t.size() ? limite - t.size() : 0));
                    anterior = base[k - 1];
                    ventana_pos += static_cast<int64_t>(k);
                }
            }
            if (!LeeCar(c)) {
                fin = true;
                break;
            }
        }
        resultado = lineas;
        if (fin) break;
        cuenta(c);
        anterior = c;
        if (c == ';') {
            while (LeeCar(c)) {
                cuenta(c);
                anterior = c;
                if (c == '\r' || c == '\n') break;
            }
            if (c != '\r' && c != '\n') fin = true;
        }
    } while (t.empty() && !fin && c != 0);

    while (!t.empty() && EsBlancoFinal(t.back()))
        t.pop_back();
    if (t == "VOID") t.clear();
    PonLinea(text, t.data(), t.size());
    return resultado;
}

bool TFicheroZVK::get_linea_CR(DString& text) {
    if (pendientes.empty() && ventana && !ventana_fallo && ventana_pos >= ventana_inicio && ventana_pos < ventana_fin) {
        // The common case: the line, its end and the character after it all lie in the window.
        const char* base = reinterpret_cast<const char*>(ventana.get()) + (ventana_pos - ventana_inicio);
        const size_t hay = static_cast<size_t>(ventana_fin - ventana_pos);
        const size_t i = FinDeTramo<false>(base, hay);
        if (i + 1 < hay && (base[i] == '\r' || base[i] == '\n')) {
            const char d = base[i + 1];
            ventana_pos += static_cast<int64_t>(i + 1 + ((d == '\r' || d == '\n' || d == 0) ? 1 : 0));
            size_t a = 0;
            size_t z = i;
            while (a < z && EsBlancoFinal(base[a]))
                ++a;
            while (z > a && EsBlancoFinal(base[z - 1]))
                --z;
            PonLinea(text, base + a, z - a);
            return true;
        }
    }
    std::string& t = linea;
    t.clear();
    bool guardado = false;
    bool fin = false;
    for (;;) {
        if (pendientes.empty() && ventana && !ventana_fallo && ventana_pos >= ventana_inicio &&
            ventana_pos < ventana_fin) {
            // Straight from the window: the run of ordinary characters in one piece.
            const char* base = reinterpret_cast<const char*>(ventana.get()) + (ventana_pos - ventana_inicio);
            const size_t hay = static_cast<size_t>(ventana_fin - ventana_pos);
            const size_t i = FinDeTramo<false>(base, hay);
            t.append(base, i);
            guardado = guardado || i > 0;
            ventana_pos += static_cast<int64_t>(i);
            if (i == hay) continue; // the window is used up: the next read reloads it
            unsigned char ch = static_cast<unsigned char>(base[i]);
            ++ventana_pos;
            if (ch == 0 || ch == 0xFF) continue;
            guardado = true;
            break;
        }
        char c = 0;
        if (!LeeCar(c)) {
            fin = true;
            break;
        }
        if (c == 0 || static_cast<unsigned char>(c) == 0xFF) continue;
        guardado = true;
        if (c == '\r' || c == '\n') break;
        t += c;
    }
    if (!fin) {
        // The character after the line end is taken when it pairs with it, else left in place.
        if (pendientes.empty() && ventana && !ventana_fallo && ventana_pos >= ventana_inicio &&
            ventana_pos < ventana_fin) {
            char d = static_cast<char>(ventana[ventana_pos - ventana_inicio]);
            if (d == '\r' || d == '\n' || d == 0) ++ventana_pos;
        } else {
            char d = 0;
            if (LeeCar(d) && d != '\r' && d != '\n' && d != 0) Unget(d);
        }
    }
    size_t a = 0;
    size_t z = t.size();
    while (a < z && EsBlancoFinal(t[a]))
        ++a;
    while (z > a && EsBlancoFinal(t[z - 1]))
        --z;
    PonLinea(text, t.data() + a, z - a);
    return !(fin && !guardado);
}

int64_t TFicheroZVK::Lee_Todo_Str(DString& text) {
    std::string t;
    while (!pendientes.empty()) {
        t += pendientes.back();
        pendientes.pop_back();
    }
    int64_t n = TamanyoV() - PosActual64();
    if (n < 0) n = 0;
    if (n > INT32_MAX - 16) return 0;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    int32_t leidos = 0;
    if (n > 0 && !LeeTokenBin(buf.data(), static_cast<int32_t>(n), nullptr, 0, &leidos)) return 0;
    if (leidos > 0 && leidos < n) n = leidos;
    t.append(buf.data(), static_cast<size_t>(n));
    // A zero byte ends a text in memory: in a damaged 8-bit file it is read as a blank, so that nothing
    // after it is lost (and then lost from the file at its next save).
    if (codepage != kCpUtf16) std::replace(t.begin(), t.end(), '\0', ' ');
    text = t.c_str();
    TransformStrCodepage(text);
    return static_cast<int64_t>(t.size());
}

int TFicheroZVK::fprintf(const char* format, ...) {
    char fijo[kFprintfBuffer];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(fijo, sizeof fijo, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    if (n < kFprintfBuffer) {
        va_end(again);
        *this << static_cast<const char*>(fijo);
        return n;
    }
    // Longer output is formatted whole rather than cut or overrun.
    std::vector<char> grande(static_cast<size_t>(n) + 1);
    std::vsnprintf(grande.data(), grande.size(), format, again);
    va_end(again);
    *this << static_cast<const char*>(grande.data());
    return n;
}

void TFicheroZVK::SetVersion(int32_t v) {
    *this << static_cast<int>(v);
    version = v;
}

// ---- Byte-order marks ----

bool TFicheroZVK::Lee_BOM() {
    if (codepage != kCpNoDeterminado) return false;
    int64_t pos = PosActual64();
    auto b = [this]() { return static_cast<unsigned char>(fgetc_dir()); };
    unsigned char b1 = b();
    if (b1 != 0xEF && b1 != 0xFE && b1 != 0xFF) {
        PonPos(pos);
        return false;
    }
    unsigned char b2 = b();
    if ((b1 == 0xFF && b2 == 0xFE) || (b1 == 0xFE && b2 == 0xFF)) {
        codepage = kCpUtf16;
        return true;
    }
    unsigned char b3 = b();
    if (b1 == 0xEF && b2 == 0xBB && b3 == 0xBF) {
        codepage = kCpUtf8;
        return true;
    }
    PonPos(pos);
    codepage = 0;
    return false;
}

void TFicheroZVK::Guarda_BOM(int32_t cp) {
    if (PosActual64() > 0) return;
    static const uint8_t kUtf8[] = {0xEF, 0xBB, 0xBF};
    static const uint8_t kUtf16[] = {0xFF, 0xFE};
    if (cp == kCpUtf8) PonTokenBin(kUtf8, sizeof kUtf8);
    if (cp == kCpUtf16) PonTokenBin(kUtf16, sizeof kUtf16);
}
