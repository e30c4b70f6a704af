// The packed elevation tile decoder (dem9.h).

#include "maps/dem9.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "graphics/dib.h"

namespace {

// Reads fields of 0 to 32 bits, low bits first from little-endian 32-bit words; a read past the end of
// the stream sets the error and gives 0 (and so does every read after it).
class LectorBits {
public:
    // Only whole words count: with 10 bytes, two words (64 bits) can be read and the last 2 bytes
    // are ignored.
    LectorBits(const uint8_t* data, size_t length) : datos(data), restantes(uint64_t(length / 4) * 32) {}

    // A word is loaded only while fewer than n (at most 32) bits are held, so at most 31 + 32 = 63
    // bits sit in the 64-bit store.
    uint32_t Sin(int n) {
        if (n <= 0) return 0;
        if (uint64_t(n) > restantes) {
            error = true;
            restantes = 0;
            return 0;
        }
        restantes -= uint64_t(n);
        // Fewer bits held than asked: the next word is there, since the stream still has n bits.
        if (tenidos < n) {
            const uint8_t* p = datos + siguiente;
            siguiente += 4;
            tenidos_bits |= uint64_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24)
                            << tenidos;
            tenidos += 32;
        }
        // The mask is built in 64 bits because n may be 32, and shifting a 32-bit one by 32 is
        // undefined.
        const uint32_t v = static_cast<uint32_t>(tenidos_bits & ((uint64_t(1) << n) - 1));
        tenidos_bits >>= n;
        tenidos -= n;
        return v;
    }
    // Two's complement read of n bits: the four bits 1101 are 13, 13 ^ 8 = 5, and 5 - 8 = -3.
    int32_t Con(int n) {
        if (n <= 0) return 0;
        const uint32_t v = Sin(n);
        if (n >= 32) return static_cast<int32_t>(v);
        const uint32_t signo = uint32_t(1) << (n - 1);
        return static_cast<int32_t>((v ^ signo) - signo);
    }

    bool error = false;

private:
    const uint8_t* datos;
    uint64_t restantes;        // bits of the stream not yet read
    size_t siguiente = 0;      // byte offset of the next word to load
    uint64_t tenidos_bits = 0; // loaded bits not yet read, the next one lowest
    int tenidos = 0;
};

} // namespace

int Descomprime_DEM9(const uint8_t* stream, size_t length, int32_t width, int32_t height, int32_t pitch,
                     int16_t* output, size_t output_samples) {
    // A negative height only gives its row count here; 64 bits keep the absolute value and the
    // product with the pitch from overflowing.
    const int64_t filas = std::abs(int64_t(height));
    if (width < 0 || pitch < width || !output || filas * int64_t(pitch) > int64_t(output_samples)) return -1;
    LectorBits b(stream, length);
    const uint32_t tipo = b.Sin(2);
    if (b.error) return -1;
    // Type 0 is a flat tile of zeros without further data; unlike the other types it also fills
    // the padding between width and pitch.
    if (tipo == 0) {
        for (int64_t i = 0; i < filas * pitch; ++i)
            output[i] = 0;
        return 1;
    }
    const int d = static_cast<int>(b.Sin(5));
    int ancho_inicio = 16;
    for (int64_t r = 0; r < filas; ++r) {
        int16_t* fila = output + r * pitch;
        const int16_t* arriba = r > 0 ? fila - pitch : nullptr;
        const uint32_t s = b.Sin(3);
        int32_t v = b.Con(ancho_inicio);
        if (b.error) return -1;
        // The first row starts with a full 16-bit sample. Later rows read d bits: below 16 they
        // are a difference from the cell above (above 250, read -3, start 247), from 16 on the
        // sample itself.
        if (ancho_inicio < 16) v += arriba ? arriba[0] : 0;
        if (width > 0) fila[0] = static_cast<int16_t>(v);
        if (ancho_inicio >= 16) ancho_inicio = d;
        if (s >= 4) return -1;
        const int32_t n = 1 << s;
        const int32_t largo = width / n;
        for (int32_t j = 0; j < n; ++j) {
            const uint32_t p = b.Sin(3);
            const uint32_t c = b.Sin(4);
            // Code 0 means residuals of 0 that take no bits; codes 1 to 15 mean 2 to 16 bits.
            const int w = c == 0 ? 0 : static_cast<int>(c) + 1;
            // The first segment begins at cell 1 because the row start already filled cell 0, so
            // fila[i - 1] exists.
            for (int32_t i = j == 0 ? 1 : j * largo; i < (j + 1) * largo; ++i) {
                int32_t u = b.Con(w);
                if (b.error) return -1;
                const int32_t left = fila[i - 1];
                const int32_t up = arriba ? arriba[i] : 0;
                int32_t valor = 0;
                switch (p) {
                case 0:
                    valor = left + u;
                    break;
                case 1: {
                    // Continues the slope of the last two cells: after 100 and 104 a residual of 1
                    // gives 104 + 4 + 1 = 109.
                    const int32_t pendiente = i >= 2 ? left - fila[i - 2] : 0;
                    u += pendiente;
                    valor = left + u;
                    break;
                }
                case 2:
                    // The shift rounds the mean down: 5 and 6 give 5.
                    valor = u + ((left + up) >> 1);
                    break;
                case 3:
                    valor = up + u;
                    break;
                default:
                    valor = 0;
                    break;
                }
                // A 16-bit residual replaces the prediction; under predictor 1 it still carries
                // the slope added above.
                if (w == 16) valor = u;
                fila[i] = static_cast<int16_t>(valor);
            }
        }
    }
    // Type 2 tiles are stored transposed; the swap in place needs a square tile.
    if (tipo == 2) {
        if (filas != width) return -1;
        for (int32_t i = 0; i < width; ++i)
            for (int32_t j = 0; j < i; ++j)
                std::swap(output[int64_t(i) * pitch + j], output[int64_t(j) * pitch + i]);
    }
    return 1;
}

int Descomprime_DEM9_Dib(const uint8_t* stream, size_t length, TDibIG& dib) {
    if (dib.Bits_Per_Pixel() != 16 || !dib.GetBits()) return -1;
    const int pitch = dib.LineSizeBytes() / 2;
    return Descomprime_DEM9(stream, length, dib.Width(), dib.Height(), pitch, reinterpret_cast<int16_t*>(dib.GetBits()),
                            static_cast<size_t>(dib.BitsSize()) / 2);
}
