// The relief's picture widened between its samples and darkened by night (see relief_picture.h).
#include "maps/relief_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/color.h"
#include "graphics/dib.h"

namespace {

// The blend weights are 8-bit: 256 is the whole of the second sample.
constexpr int kPesoEntero = 256;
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

bool AmpliaRelieve(const TDibIG& muestras, int ancho, int alto, TDibIG& salida) {
    const int w = muestras.Width(), h = muestras.AHeight();
    if (muestras.Bits_Per_Pixel() != 16 || !muestras.GetBits() || w < 1 || h < 1) return false;
    if (ancho < 1 || alto < 1 || ancho > kLadoMaximo || alto > kLadoMaximo) return false;
    TDibIG nueva;
    if (!nueva.Crea(ancho, muestras.Height() < 0 ? -alto : alto, 16, kFormato565)) return false;
    const std::vector<TPasoRelieve> px = PasosRelieve(w, ancho), py = PasosRelieve(h, alto);
    std::vector<TCanales> arriba(static_cast<size_t>(w)), abajo(static_cast<size_t>(w));
    int fila_arriba = -1, fila_abajo = -1;
    const auto carga = [&](std::vector<TCanales>& destino, int fila) {
        const uint16_t* l = LineaRelieve(muestras, fila);
        for (int i = 0; i < w; ++i)
            destino[size_t(i)] = Canales(l[i]);
    };
    for (int y = 0; y < alto; ++y) {
        const TPasoRelieve& v = py[size_t(y)];
        // Lines are read once each as the output walks down.
        if (v.a != fila_arriba) {
            if (v.a == fila_abajo) {
                std::swap(arriba, abajo);
                fila_arriba = v.a;
                fila_abajo = -1;
            } else {
                carga(arriba, v.a);
                fila_arriba = v.a;
            }
        }
        if (v.b != fila_abajo) {
            carga(abajo, v.b);
            fila_abajo = v.b;
        }
        uint16_t* salida_linea = const_cast<uint16_t*>(LineaRelieve(nueva, y));
        const int wy = v.peso, gy = kPesoEntero - wy;
        for (int x = 0; x < ancho; ++x) {
            const TPasoRelieve& u = px[size_t(x)];
            const int wx = u.peso, gx = kPesoEntero - wx;
            const TCanales &p00 = arriba[size_t(u.a)], &p10 = arriba[size_t(u.b)], &p01 = abajo[size_t(u.a)],
                           &p11 = abajo[size_t(u.b)];
            // Both weights are 8-bit: the sum has 16 bits of fraction, rounded on the way back.
            const auto mezcla = [&](int c00, int c10, int c01, int c11) {
                const int f = (c00 * gx + c10 * wx) * gy + (c01 * gx + c11 * wx) * wy;
                return std::min(255, (f + kPesoEntero * kPesoEntero / 2) / (kPesoEntero * kPesoEntero));
            };
            salida_linea[x] = Empaqueta(mezcla(p00.r, p10.r, p01.r, p11.r), mezcla(p00.g, p10.g, p01.g, p11.g),
                                        mezcla(p00.b, p10.b, p01.b, p11.b));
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
