// The DEM filters (see hill_shading.h).
#include "maps/hill_shading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "graphics/color_ramp.h"
#include "graphics/dib.h"
#include "settings/config.h"

namespace {

// Contour lines are drawn only for steps above this.
constexpr int kPasoMinimoCurvas = 5;

// Binary digits of g (0 for 0).
int Digitos(uint32_t g) {
    int n = 0;
    while (g) {
        ++n;
        g >>= 1;
    }
    return n;
}

// A negative n means a left shift, done on the unsigned value so that a negative difference has a
// defined result. Counts are capped at 31 because shifting a 32-bit int by 32 or more is
// undefined. The right shift keeps the sign and rounds down, so -5 shifted by 1 gives -3, not -2.
int Desplaza(int d, int n) {
    if (n >= 0) return d >> std::min(n, 31);
    return int(unsigned(d) << std::min(-n, 31));
}

// Rows of a bitmap in buffer order.
const uint16_t* Fila16(const TDibIG& dib, int fila) {
    return reinterpret_cast<const uint16_t*>(dib.GetBits() + size_t(fila) * size_t(dib.LineSizeBytes()));
}

// Walks the shading differences of a tile: for each cell, f(row, column, shifted difference).
class TPendiente {
public:
    TPendiente(const TFiltroDibDemBase& filtro, const TDibIG& origen, double escala, int direccion)
        : filtro_(filtro), origen_(origen), ancho_(origen.Width()), filas_(std::abs(origen.Height())) {
        const double g = double(filtro.resolucion) * escala;
        // The range test comes before the conversion because turning an out-of-range double into
        // uint32_t is undefined. A NaN fails both comparisons and so also ends as 0.
        const uint32_t gi = (g >= 1.0 && g < 4294967295.0) ? uint32_t(g) : 0u;
        // For example, resolution 60 at scale 10 gives 600, which has 10 binary digits, so n is 2
        // and a difference of 40 between samples becomes 10 grey levels.
        n_ = gi == 0 ? -8 : Digitos(gi) - 8;
        // Any direction outside 2 to 4, 0 included, acts as 1. The grey picture is therefore
        // shaded even with the setting at 0, whereas Colores_Sombras tests for 0 itself and leaves
        // shading out.
        direccion_ = (direccion >= 2 && direccion <= 4) ? direccion : 1;
    }

    // Voids are read as -1 so that a cell next to one gets a slope as if the void lay near sea
    // level, instead of a drop of thousands of metres.
    int Muestra(const uint16_t* fila, int i) const {
        const int v = filtro_.Valor(fila[i]);
        return v < TFiltroDibDemBase::kMuestraMinima ? -1 : v;
    }

    // Directions 1 and 2 compare the previous and next rows, 3 and 4 the left and right columns;
    // the even ones swap the operands, which reverses the light. A positive result darkens the
    // cell, since callers subtract it from kGrisPlano.
    int Diferencia(int t, int i) const {
        const uint16_t* fila = Fila16(origen_, t);
        int a, b, n = n_;
        if (direccion_ <= 2) {
            const int tp = t > 0 ? t - 1 : t, tn = t < filas_ - 1 ? t + 1 : t;
            // At a border the two samples are one cell apart instead of two, so one shift less
            // doubles the result. On an even slope with n = 2, an inner difference of 40 and a
            // border difference of 20 both give 10. In a tile of a single row both samples are the
            // same cell and the result is 0.
            if (tp == t || tn == t) --n;
            const int prev = Muestra(Fila16(origen_, tp), i), next = Muestra(Fila16(origen_, tn), i);
            a = direccion_ == 1 ? prev : next;
            b = direccion_ == 1 ? next : prev;
        } else {
            const int ip = i > 0 ? i - 1 : i, in = i < ancho_ - 1 ? i + 1 : i;
            if (ip == i || in == i) --n;
            const int izq = Muestra(fila, ip), der = Muestra(fila, in);
            a = direccion_ == 3 ? izq : der;
            b = direccion_ == 3 ? der : izq;
        }
        return Desplaza(a - b, n);
    }

    // Diferencia of every column of row t into salida (the row's width), reading each row once.
    void DiferenciasFila(int t, int* salida) const {
        // This must give the same values as Diferencia; the row pointers and the shift are only
        // worked out once per row because they do not depend on the column.
        if (direccion_ <= 2) {
            const int tp = t > 0 ? t - 1 : t, tn = t < filas_ - 1 ? t + 1 : t;
            const int n = (tp == t || tn == t) ? n_ - 1 : n_;
            const uint16_t* fp = Fila16(origen_, tp);
            const uint16_t* fn = Fila16(origen_, tn);
            for (int i = 0; i < ancho_; ++i) {
                const int prev = Muestra(fp, i), next = Muestra(fn, i);
                salida[i] = direccion_ == 1 ? Desplaza(prev - next, n) : Desplaza(next - prev, n);
            }
            return;
        }
        for (int i = 0; i < ancho_; ++i)
            salida[i] = Diferencia(t, i);
    }

private:
    const TFiltroDibDemBase& filtro_;
    const TDibIG& origen_;
    int ancho_, filas_;
    int n_ = 0;
    int direccion_ = 1;
};

// The height may be negative, so only zero is refused, and the callers take its absolute value as
// the row count.
bool EsTile16(const TDibIG& dib) {
    return dib.GetBits() != nullptr && dib.Bits_Per_Pixel() == 16 && dib.Width() > 0 && dib.Height() != 0;
}

} // namespace

int TFiltroDibDemBase::Valor(uint16_t muestra) const {
    if (!little_endian) muestra = uint16_t((muestra >> 8) | (muestra << 8));
    return int16_t(muestra);
}

int TFiltroDibDemBase::Cuantiza(int a, int paso) const {
    // The no-data test has to precede the rounding, which would change the value and make it
    // unrecognisable.
    if (a == nodata) a = -1;
    if (paso > 1) {
        int r = int(int16_t((a / paso) * paso));
        // Low positive altitudes must not fall into level 0 with the cells at or just below zero.
        // With a step of 50, 149 gives 100, while 30 rounds to 0, is raised to 1 here and leaves
        // as 2; -30 stays at 0.
        if (r < 1 && a > 0) r = 1;
        a = r;
    }
    if (a == 1) a = 2;
    return a;
}

bool TFiltroDibDemBase::Sombras_Grises(const TDibIG& origen, TDibIG& destino, double escala) const {
    if (!EsTile16(origen)) return false;
    uint32_t grises[256];
    // Entry k is the grey k, so the pixel bytes written below are the grey levels themselves.
    for (uint32_t k = 0; k < 256; ++k)
        grises[k] = (k << 16) | (k << 8) | k;
    if (!destino.Crea(origen.Width(), origen.Height(), 8, 256, grises)) return false;
    const TPendiente pendiente(*this, origen, escala, LeeAjustesDem().direccion);
    const int ancho = origen.Width(), filas = std::abs(origen.Height());
    std::vector<int> diferencias(static_cast<size_t>(ancho));
    for (int t = 0; t < filas; ++t) {
        uint8_t* salida = destino.GetBits() + size_t(t) * size_t(destino.LineSizeBytes());
        pendiente.DiferenciasFila(t, diferencias.data());
        // Flat ground gives 232. A difference of 200 would give 32 and is raised to 64; one of -50
        // would give 282 and is cut to 255.
        for (int i = 0; i < ancho; ++i)
            salida[i] = uint8_t(std::clamp(kGrisPlano - diferencias[size_t(i)], kGrisMinimo, 255));
    }
    return true;
}

bool TFiltroDibDemBase::Colores_Sombras(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos,
                                        double escala) const {
    if (!EsTile16(origen)) return false;
    TColorVariableHipsometrico& rampa = ColoresHipsometricos();
    // One copy of the settings serves the whole tile, so a change made meanwhile cannot mix two
    // steps or directions in it.
    const TAjustesDem ajustes = LeeAjustesDem();
    const int paso = ajustes.paso;
    const bool sombra = ajustes.direccion != 0 && !ajustes.sombra_mapas;
    const bool curvas = ajustes.curvas && paso > kPasoMinimoCurvas;
    if (!destino.Crea(origen.Width(), origen.Height(), 16)) return false;

    const int ancho = origen.Width(), filas = std::abs(origen.Height());
    // The level grid has a margin of one cell on each side for the neighbouring tiles' edges, so
    // tile cell (t, i) is stored at (t + 1, i + 1).
    const size_t ancho_rejilla = size_t(ancho) + 2;
    std::vector<int16_t> rejilla;
    if (curvas) rejilla.assign(ancho_rejilla * (size_t(filas) + 2), 0);
    auto celda = [&](int fila, int col) -> int16_t& { return rejilla[size_t(fila) * ancho_rejilla + size_t(col)]; };

    const TPendiente pendiente(*this, origen, escala, ajustes.direccion);
    // The tables are built and used under the ramp's lock, so no change of the ramp frees them mid-tile.
    std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
    rampa.Prepara_Tablas();
    std::vector<int> diferencias(static_cast<size_t>(ancho));
    for (int t = 0; t < filas; ++t) {
        const uint16_t* fila = Fila16(origen, t);
        if (sombra) pendiente.DiferenciasFila(t, diferencias.data());
        uint16_t* salida = reinterpret_cast<uint16_t*>(destino.GetBits() + size_t(t) * size_t(destino.LineSizeBytes()));
        for (int i = 0; i < ancho; ++i) {
            int muestra = Valor(fila[i]);
            if (muestra < kMuestraMinima) muestra = -1;
            const int q = Cuantiza(muestra, paso);
            const TColorIG c = rampa.ColorDeValorEntero(q);
            int v = kFactorSinSombra;
            if (sombra) {
                v = kGrisPlano - diferencias[size_t(i)];
                if (v <= kFactorMinimo) v = kFactorMinimo;
            }
            if (curvas) celda(t + 1, i + 1) = int16_t(q);
            // Factors above 256 lighten the colour, hence the cap at 255. A channel of 200 becomes
            // 181 on flat shaded ground (factor 232) and 179 without shading (230). The 64-bit
            // product keeps a very large factor from overflowing.
            auto canal = [v](int x) { return int(std::min<int64_t>((int64_t(x) * v) >> 8, 255)); };
            const int r = canal(c.Red()), g = canal(c.Green()), b = canal(c.Blue());
            salida[i] = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    }
    if (!curvas) return true;

    // Contour lines: a cell higher than one of its four neighbours turns black. The tested range grows
    // to a side only where that neighbouring tile is there with the tile's size.
    int f0 = 1, f1 = filas - 2, c0 = 1, c1 = ancho - 2;
    // The size must match because the neighbour's rows and columns are indexed with this tile's
    // dimensions.
    auto vale = [&](const TDibIG* v) {
        return v != nullptr && EsTile16(*v) && v->Width() == ancho && std::abs(v->Height()) == filas;
    };
    auto nivel = [&](uint16_t m) { return int16_t(Cuantiza(Valor(m), paso)); };
    // The order is previous rows, next rows, left, right, and each neighbour supplies the edge
    // that touches this tile. Without a neighbour, the border on that side gets no lines, as its
    // margin cells hold only the initial 0.
    if (vecinos) {
        if (vale(vecinos[0])) {
            const uint16_t* f = Fila16(*vecinos[0], filas - 1);
            for (int i = 0; i < ancho; ++i)
                celda(0, i + 1) = nivel(f[i]);
            f0 = 0;
        }
        if (vale(vecinos[1])) {
            const uint16_t* f = Fila16(*vecinos[1], 0);
            for (int i = 0; i < ancho; ++i)
                celda(filas + 1, i + 1) = nivel(f[i]);
            f1 = filas - 1;
        }
        if (vale(vecinos[2])) {
            for (int k = 0; k < filas; ++k)
                celda(k + 1, 0) = nivel(Fila16(*vecinos[2], k)[ancho - 1]);
            c0 = 0;
        }
        if (vale(vecinos[3])) {
            for (int k = 0; k < filas; ++k)
                celda(k + 1, int(ancho_rejilla) - 1) = nivel(Fila16(*vecinos[3], k)[0]);
            c1 = ancho - 1;
        }
    }
    // In a tile too small to have inner cells the upper limit is below the lower one, and nothing
    // is drawn.
    for (int t = f0; t <= f1; ++t) {
        uint16_t* salida = reinterpret_cast<uint16_t*>(destino.GetBits() + size_t(t) * size_t(destino.LineSizeBytes()));
        for (int i = c0; i <= c1; ++i) {
            if ((t == f0 || t == f1) && (i == c0 || i == c1)) continue; // the range's corners keep their colour
            const int16_t q = celda(t + 1, i + 1);
            // The strict comparison marks only the higher side, so the line is one cell wide:
            // between levels 100 and 150, the 150 cell turns black.
            if (q > celda(t + 1, i) || q > celda(t + 1, i + 2) || q > celda(t, i + 1) || q > celda(t + 2, i + 1))
                salida[i] = 0;
        }
    }
    return true;
}

// The test on curves and step must stay the same as in Colores_Sombras; otherwise neighbours would
// be requested for nothing, or lines would be missing along tile borders.
bool TFiltroDibDem::NecesitaVecinos(int peticion) {
    if (peticion == kFiltroPeticionSombras) return false;
    const TAjustesDem a = LeeAjustesDem();
    return a.curvas && a.paso > kPasoMinimoCurvas;
}

bool TFiltroDibDem::Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos, double escala,
                           TPaintParams*, int peticion, const TMatrizTransformacion*) {
    if (peticion == kFiltroPeticionColor) return Colores_Sombras(origen, destino, vecinos, escala);
    return Sombras_Grises(origen, destino, escala);
}

bool TFiltroDibDemSombras::Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const*, double escala,
                                  TPaintParams*, int, const TMatrizTransformacion*) {
    return Sombras_Grises(origen, destino, escala);
}

TAjustesDem LeeAjustesDem() {
    TConfig& c = Config();
    TAjustesDem a;
    const float paso = c.Salto_Color_Todo_DEM;
    // Clamping comes before the conversion to int, which is undefined for values that do not fit,
    // and NaN or infinity gives 0. The fraction is dropped, so 50.9 becomes 50. With a result of 1
    // or less, Cuantiza does no rounding to steps.
    a.paso = std::isfinite(paso) ? int(int16_t(int(std::clamp(paso, -32768.0f, 32767.0f)))) : 0;
    a.direccion = c.Sombreado_Todo_DEM;
    a.curvas = static_cast<bool>(c.Pintar_Curvas_Nivel_DEM);
    a.sombra_mapas = static_cast<bool>(c.DrawMapsShadingRelief);
    return a;
}
