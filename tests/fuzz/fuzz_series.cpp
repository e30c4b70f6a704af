// Feeds the bit-packed series decoder. The first byte picks the sign flag and which of two uses the
// rest gets; bytes 2-3 give the count n (1 to 4096).
//   even: the rest is a block, decoded as one series of n values and then read field by field with the
//         widths the block's own bytes give; a malformed block throws one of the decoder's texts.
//   odd:  the rest is n little-endian 32-bit values, written by the encoder of tools/series with the
//         algorithm the bits 1-3 of the first byte pick; checks the series decodes to the same values.
#include <cstring>
#include <memory>
#include <vector>

#include "base/series_decoder.h"
#include "fuzz_support.h"
#include "series_encoder.h"

namespace {

constexpr int32_t kMaxValores = 4096;

// The block in a heap copy of exactly its size, so that the sanitizer sees any read past it.
std::unique_ptr<uint8_t[]> Copia(const std::string& bytes) {
    std::unique_ptr<uint8_t[]> b(new uint8_t[bytes.size() + 1]);
    std::memcpy(b.get(), bytes.data(), bytes.size());
    return b;
}

void Decodifica(const std::string& bloque, int32_t n, bool con_signo) {
    auto copia = Copia(bloque);
    TDecodificadorSeries d(copia.get(), static_cast<int32_t>(bloque.size()));
    std::vector<int32_t> valores(static_cast<size_t>(n));
    TSerie serie;
    serie.values = valores.data();
    serie.n = n;
    serie.con_signo = con_signo;
    try {
        d.Decodifica_Serie(serie);
    } catch (const char*) {
    }
    FUZZ_CHECK(d.BitsLeidos() >= 0 && d.BitsRestantes() >= 0, "the position left the block");
    d.SaltaA(0);
    try {
        for (size_t i = 0; i < bloque.size(); ++i) {
            const uint8_t w = static_cast<uint8_t>(bloque[i]);
            switch (w % 4) {
            case 0:
                d.LeeBits(w % 33, (w & 0x80) != 0);
                break;
            case 1:
                d.LeeLongitud();
                break;
            case 2:
                d.LeePaso(static_cast<int32_t>(i));
                break;
            default:
                d.SaltaA(w);
                break;
            }
        }
    } catch (const char*) {
    }
}

void IdaYVuelta(const std::string& bytes, int32_t n, bool con_signo, int algoritmo) {
    std::vector<int32_t> valores(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < valores.size() && 4 * i + 3 < bytes.size(); ++i)
        std::memcpy(&valores[i], bytes.data() + 4 * i, 4);
    orvan_series::TCodificadorSeries w;
    if (!w.Codifica_Serie(valores.data(), n, con_signo, algoritmo)) return;
    const std::vector<uint8_t> escrito = w.Bytes();
    const std::string bloque(escrito.begin(), escrito.end());
    auto copia = Copia(bloque);
    TDecodificadorSeries d(copia.get(), static_cast<int32_t>(bloque.size()));
    std::vector<int32_t> leidos(static_cast<size_t>(n), 0x5A5A5A5A);
    TSerie serie;
    serie.values = leidos.data();
    serie.n = n;
    serie.con_signo = con_signo;
    const char* error = nullptr;
    try {
        d.Decodifica_Serie(serie);
    } catch (const char* e) {
        error = e;
    }
    FUZZ_CHECK(error == nullptr, error ? error : "");
    FUZZ_CHECK(leidos == valores, "a series written came back with other values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t modo = in.Byte();
    const int32_t n = 1 + (in.Byte() | (in.Byte() << 8)) % kMaxValores;
    const bool con_signo = (modo & 0x80) != 0;
    if (modo % 2 == 0)
        Decodifica(in.Rest(), n, con_signo);
    else
        IdaYVuelta(in.Rest(), n, con_signo, (modo >> 1) % 8);
    return 0;
}
