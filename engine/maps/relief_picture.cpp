// The relief's picture widened between its samples and darkened by night (see relief_picture.h).
#include "maps/relief_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/color.h"
#include "graphics/dib.h"

namespace {

// The blend weights are 8-bit: 256 is the whole of the second sample.
constexpr int kBitsPeso = 8;
constexpr int kPesoEntero = 1 << kBitsPeso;
// Pictures are at most this many pixels a side (the map painting's largest temporary picture).
constexpr int kLadoMaximo = 1 << 14;

// Line y of a picture (lines counted from its top) in its buffer.
const uint16_t* LineaRelieve(const TDibIG& d, int y) {
    const int fila = d.Height() < 0 ? y : d.AHeight() - 1 - y;
    return reinterpret_cast<const uint16_t*>(d.GetBits() + size_t(fila) * size_t(d.LineSizeBytes()));
}

// For each of n output pixels over w samples: the sample before, the sample after and the weight of the
// one after (0..256), at coordinate (X + 0.5) w / n - 0.5.
struct TPasoRelieve {
    int a, b, peso;
};
std::vector<TPasoRelieve> PasosRelieve(int w, int n) {
    std::vector<TPasoRelieve> pasos(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        // In 1/256 of a sample, exact in 64 bits: ((2X + 1) w - n) / 2n.
        const int64_t s = ((int64_t(2) * x + 1) * w - n) * kPesoEntero / (int64_t(2) * n);
        if (s <= 0) {
            pasos[size_t(x)] = {0, 0, 0};
            continue;
        }
        const int a = int(std::min<int64_t>(s / kPesoEntero, w - 1));
        pasos[size_t(x)] = {a, std::min(a + 1, w - 1), a == w - 1 ? 0 : int(s - int64_t(a) * kPesoEntero)};
    }
    return pasos;
}

// The three channels of an RGB565 pixel, each widened to 8 bits.
struct TCanales {
    int r, g, b;
};
TCanales Canales(uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}
uint16_t Empaqueta(int r, int g, int b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace

bool AmpliaRelieve(const TDibIG& muestras, int ancho, int alto, TDibIG& salida, int factor) {
    const int w = muestras.Width(), h = muestras.AHeight();
    if (muestras.Bits_Per_Pixel() != 16 || !muestras.GetBits() || w < 1 || h < 1) return false;
    if (ancho < 1 || alto < 1 || ancho > kLadoMaximo || alto > kLadoMaximo) return false;
    factor = std::clamp(factor, 0, kPesoEntero);
    TDibIG nueva;
    if (!nueva.Crea(ancho, muestras.Height() < 0 ? -alto : alto, 16, kFormato565)) return false;
    const std::vector<TPasoRelieve> px = PasosRelieve(w, ancho), py = PasosRelieve(h, alto);
    // A line of samples blended across, once for each line the output needs: three channels a pixel, in
    // 1/256 of a level. The output's lines then blend two of them down.
    std::vector<int32_t> arriba(size_t(ancho) * 3), abajo(size_t(ancho) * 3);
    int fila_arriba = -1, fila_abajo = -1;
    const auto carga = [&](std::vector<int32_t>& destino, int fila) {
        const uint16_t* l = LineaRelieve(muestras, fila);
        const TPasoRelieve* p = px.data();
        int32_t* d = destino.data();
        for (int x = 0; x < ancho; ++x, d += 3) {
            const TCanales a = Canales(l[p[x].a]), b = Canales(l[p[x].b]);
            // The weights of both samples scaled by the factor: 256 in all without one.
            const int wx = p[x].peso * factor >> kBitsPeso, gx = factor - wx;
            d[0] = a.r * gx + b.r * wx;
            d[1] = a.g * gx + b.g * wx;
            d[2] = a.b * gx + b.b * wx;
        }
    };
    for (int y = 0; y < alto; ++y) {
        const TPasoRelieve& v = py[size_t(y)];
        // Lines are blended once each as the output walks down.
        if (v.a != fila_arriba) {
            if (v.a == fila_abajo) {
                std::swap(arriba, abajo);
                fila_abajo = -1;
            } else {
                carga(arriba, v.a);
            }
            fila_arriba = v.a;
        }
        if (v.b != fila_abajo) {
            carga(abajo, v.b);
            fila_abajo = v.b;
        }
        auto* salida_linea = const_cast<uint16_t*>(LineaRelieve(nueva, y));
        const int wy = v.peso, gy = kPesoEntero - wy;
        const int32_t* u = arriba.data();
        const int32_t* d = abajo.data();
        // Both weights are 8-bit: the sum has 16 bits of fraction, rounded on the way back.
        constexpr int32_t kMitad = 1 << (2 * kBitsPeso - 1);
        for (int x = 0; x < ancho; ++x, u += 3, d += 3) {
            const int r = (u[0] * gy + d[0] * wy + kMitad) >> (2 * kBitsPeso);
            const int g = (u[1] * gy + d[1] * wy + kMitad) >> (2 * kBitsPeso);
            const int b = (u[2] * gy + d[2] * wy + kMitad) >> (2 * kBitsPeso);
            salida_linea[x] = Empaqueta(std::min(r, 255), std::min(g, 255), std::min(b, 255));
        }
    }
    salida.Swap(nueva);
    return true;
}

void OscureceRelieve(TDibIG& imagen, int factor) {
    if (imagen.Bits_Per_Pixel() != 16 || !imagen.GetBits()) return;
    factor = std::clamp(factor, 0, kPesoEntero);
    const int w = imagen.Width(), h = imagen.AHeight();
    for (int y = 0; y < h; ++y) {
        auto* l = reinterpret_cast<uint16_t*>(imagen.GetBits() + size_t(y) * size_t(imagen.LineSizeBytes()));
        for (int x = 0; x < w; ++x) {
            const TCanales c = Canales(l[x]);
            l[x] = Empaqueta(c.r * factor / kPesoEntero, c.g * factor / kPesoEntero, c.b * factor / kPesoEntero);
        }
    }
}
