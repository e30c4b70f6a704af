// Writes the code page tables "codepage<id>.dat" that the code page service loads from
// "symbols/codepages": byte -> UTF-16 from the system's iconv, letter maps from the service's
// Unicode letter data. Usage: orvan_make_codepages <output folder>
//
// Layout written (little-endian; see engine/base/codepages.cpp for the reader):
//   u16 28, "Orvandal-codepage table file", 0; u32 version; u32 code page; u32 128; u32 128;
//   version 2: u32 blocks, (128 x blocks + 1) u16 units, four 256-byte maps (fold, strict fold, upper, lower);
//   version 1: 129 u32 units (the reader takes the maps from its built-in ones).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/codepages_unicode.h"
#include "platform/iconv_codepage.h"

namespace {

constexpr char kCabecera[] = "Orvandal-codepage table file";
constexpr int kPorBloque = 128;
constexpr int kBloquesArabes = 5;

struct TTablaGenerada {
    int32_t codepage;
    int version; // 1: maps from the reader's built-in ones (the Hebrew rule of points and final letters)
    int bloques; // 5: Arabic contextual forms
};

constexpr TTablaGenerada kTablas[] = {
    {874, 2, 1},  {1250, 2, 1}, {1251, 2, 1}, {1252, 2, 1},
    {1253, 2, 1}, {1254, 2, 1}, {1255, 1, 1}, {1256, 2, kBloquesArabes},
    {1257, 2, 1}, {1258, 2, 1},
};

class TEscritor {
public:
    void U16(uint32_t v) {
        datos_ += static_cast<char>(v & 0xFF);
        datos_ += static_cast<char>((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(const void* p, size_t n) { datos_.append(static_cast<const char*>(p), n); }
    const std::string& Datos() const { return datos_; }

private:
    std::string datos_;
};

// Unit of each byte 0x80-0xFF; a byte that iconv does not convert stands for the unit of its value.
std::vector<char16_t> Bloque_Base(int32_t codepage) {
    std::vector<char16_t> u(kPorBloque);
    for (int i = 0; i < kPorBloque; i++) {
        char b = static_cast<char>(0x80 + i);
        char16_t w[4];
        u[i] = orvan_platform::Iconv_A_UTF16(codepage, &b, 1, w, 4) == 1 ? w[0] : static_cast<char16_t>(0x80 + i);
    }
    return u;
}

// The byte of a code point in the table's block 0, or -1.
int Byte_De(const std::vector<char16_t>& base, uint32_t codigo) {
    if (codigo < 0x80) return static_cast<int>(codigo);
    for (int i = 0; i < kPorBloque; i++)
        if (base[i] == codigo) return 0x80 + i;
    return -1;
}

bool Escribe_Tabla(const std::filesystem::path& carpeta, const TTablaGenerada& t) {
    std::vector<char16_t> base = Bloque_Base(t.codepage);
    TEscritor e;
    e.U16(sizeof(kCabecera) - 1);
    e.Bytes(kCabecera, sizeof(kCabecera)); // with its zero byte
    e.U32(static_cast<uint32_t>(t.version));
    e.U32(static_cast<uint32_t>(t.codepage));
    e.U32(kPorBloque);
    e.U32(kPorBloque);
    if (t.version == 1) {
        for (char16_t u : base)
            e.U32(u);
        e.U32(0);
    } else {
        e.U32(static_cast<uint32_t>(t.bloques));
        std::vector<char16_t> unidades(static_cast<size_t>(kPorBloque * t.bloques + 1), 0);
        for (int i = 0; i < kPorBloque; i++) {
            unidades[i] = base[i];
            if (t.bloques != kBloquesArabes) continue;
            // Blocks 1-3: initial, medial and final forms; block 4: the isolated form, so that
            // presentation forms convert back to the letter's byte.
            char16_t u = base[i];
            TFormasArabes f{u, u, u, u};
            if (u >= kPrimeraLetraArabe && u < kPrimeraLetraArabe + kNumLetrasArabes)
                f = kFormasArabes[u - kPrimeraLetraArabe];
            auto o = [u](char16_t forma) { return forma ? forma : u; };
            unidades[1 * kPorBloque + i] = o(f.inicial);
            unidades[2 * kPorBloque + i] = o(f.medial);
            unidades[3 * kPorBloque + i] = o(f.final);
            unidades[4 * kPorBloque + i] = o(f.aislada);
        }
        for (char16_t u : unidades)
            e.U16(u);
        uint8_t simplifica[256], estricto[256], mayus[256], minus[256];
        for (int c = 0; c < 256; c++) {
            uint32_t u = c < 0x80 ? static_cast<uint32_t>(c) : base[c - 0x80];
            simplifica[c] = estricto[c] = mayus[c] = minus[c] = static_cast<uint8_t>(c);
            if (c == '\'' || c == '-' || c == '_') simplifica[c] = ' ';
            if (c >= 'a' && c <= 'z') mayus[c] = static_cast<uint8_t>(c - 'a' + 'A');
            if (c >= 'A' && c <= 'Z') minus[c] = static_cast<uint8_t>(c - 'A' + 'a');
            if (c < 0x80) continue;
            int b = Byte_De(base, Unicode_Base(u));
            if (Unicode_Base(u) && b >= 0) simplifica[c] = static_cast<uint8_t>(b);
            estricto[c] = (Unicode_Base(u) && b >= 0 && b < 0x80) ? static_cast<uint8_t>(b) : '?';
            b = Byte_De(base, Unicode_Mayuscula(u));
            if (b >= 0x80) mayus[c] = static_cast<uint8_t>(b);
            b = Byte_De(base, Unicode_Minuscula(u));
            if (b >= 0x80) minus[c] = static_cast<uint8_t>(b);
        }
        e.Bytes(simplifica, 256);
        e.Bytes(estricto, 256);
        e.Bytes(mayus, 256);
        e.Bytes(minus, 256);
    }
    std::filesystem::path destino = carpeta / ("codepage" + std::to_string(t.codepage) + ".dat");
    std::filesystem::path temporal = destino;
    temporal += ".tmp";
    {
        std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
        f.write(e.Datos().data(), static_cast<std::streamsize>(e.Datos().size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporal, destino, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path carpeta(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(carpeta, ec);
    for (const TTablaGenerada& t : kTablas) {
        if (!orvan_platform::Iconv_Nombre_Charset(t.codepage) || !Escribe_Tabla(carpeta, t)) {
            std::fprintf(stderr, "cannot write the table of code page %d\n", t.codepage);
            return 1;
        }
    }
    return 0;
}
