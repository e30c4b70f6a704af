// The speed bar and the speed alarm beeps (see speed_gadget.h).
#include "viewer/speed_gadget.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/time_values.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "model/fields/sound_queue.h"

namespace {

// Maps speeds to screen heights for the bar and decides when a driver who is too fast hears beeps.
// Pinta has Mapea fit the scale and then places its lines and boxes through Y, so Mapea must run
// first. PitaAlarmas is independent of the drawing: it picks the camera's or the road's limit,
// turns the excess into a number of beeps, and spaces the series by the kind and tick count kept
// in the record.
constexpr int32_t kVelocidadMinimaGadget = 10; // below it nothing is drawn
constexpr int32_t kMargenEscalaGadget = 10;
constexpr int kAlfaGadget = 128;
constexpr int kFuenteVelocidadGadget = 3; // the system's stock font
constexpr int kDtWordBreakGadget = 16;
// kSinRadar (-1000) lies below this range, so having no camera ahead never passes the distance
// test.
constexpr int32_t kRadarDesdeGadget = -499; // camera distances that count, metres
constexpr int32_t kRadarHastaGadget = 1999;
constexpr int kMaxPitidosGadget = 5;
constexpr uint32_t kIntervaloLimiteGadget = 30000; // ms between series above the road's limit
constexpr uint32_t kFactorRadarGadget = 5;         // ms per metre to the camera
constexpr uint8_t kTipoLimiteGadget = 1;
constexpr uint8_t kTipoRadarGadget = 2;

} // namespace

void TSpeedGadgetZVK::Mapea(const TRectIG& rect) {
    int32_t lo = velocidad, hi = velocidad;
    if (limite >= 1) {
        lo = std::min(lo, limite);
        hi = std::max(hi, limite);
    }
    if (limite_radar >= 2) {
        hi = std::max(hi, limite_radar);
        lo = std::min(lo, limite_radar);
    }
    hi += kMargenEscalaGadget;
    lo = std::max(0, lo - kMargenEscalaGadget);
    // Negative, as higher speeds lie nearer the top. Speed 60 and limit 50 span 40 to 70; with top
    // 0 and bottom 300 the scale is -10 and the offset 700, so 60 is drawn at y 100. The margin
    // keeps the divisor above zero.
    escala = double(rect.top - rect.bottom) / double(hi - lo);
    desplazamiento = double(rect.bottom) - double(lo) * escala;
}

void TSpeedGadgetZVK::Pinta(IDC& dc, const TRectIG& rect) {
    if (velocidad < kVelocidadMinimaGadget) return;
    dc.SetPen(TColoresIG::F_Black(), 1);
    Mapea(rect);
    // Two fifths are left free on each side, so the bar takes the middle fifth: 20 pixels of a
    // width of 100.
    const int d = (2 * (rect.right - rect.left)) / 5;
    const int izq = rect.left + d, der = rect.right - d;
    if (limite < 1) {
        dc.SetBrush(TColoresIG::F_LtGray());
        dc.RectangleA(TRectIG(izq, rect.top, der, rect.bottom), kAlfaGadget);
    } else {
        // The limit splits the bar: blue from the bottom up to it, red above.
        const int y = Y(limite);
        dc.SetBrush(TColoresIG::F_LtBlue());
        dc.RectangleA(TRectIG(izq, y, der, rect.bottom), kAlfaGadget);
        dc.SetBrush(TColoresIG::F_LtRed());
        dc.RectangleA(TRectIG(izq, rect.top, der, y), kAlfaGadget);
    }
    const int y = Y(velocidad);
    dc.Line(izq, y, der, y);
    dc.SetBrush(TColoresIG::F_LtGreen());
    TRectIG caja(rect.left, y - 10, izq + 5, y + 10);
    dc.RectangleA(caja, kAlfaGadget);
    dc.SetFontStock(kFuenteVelocidadGadget);
    dc.SetBkMode(1);
    const std::string texto = std::to_string(velocidad);
    TRectIG dentro(caja.left + 2, caja.top + 2, caja.right - 2, caja.bottom - 2);
    dc.DrawTextA(texto.c_str(), dentro, 0, 0);
    if (limite_radar > 0) {
        const int y2 = Y(limite_radar);
        dc.Line(izq, y2, der, y2);
        // Reaches 20 pixels beyond the rectangle's right edge, and is filled with the green brush
        // still selected from the speed box.
        TRectIG radar((rect.left + rect.right) / 2, y2 - 18, rect.right + 20, y2 + 18);
        dc.RectangleA(radar, kAlfaGadget);
        DString t;
        t.Dsprintf("%d\r\n%s", int(limite_radar), etiqueta_radar.c_str());
        TRectIG dentro2(radar.left + 2, radar.top + 2, radar.right - 2, radar.bottom - 2);
        dc.DrawTextA(t.c_str(), dentro2, kDtWordBreakGadget, 0);
    }
}

int TSpeedGadgetZVK::PitaAlarmas(uint32_t ahora) {
    int32_t umbral = 0;
    uint8_t tipo = 0;
    if (distancia_radar >= kRadarDesdeGadget && distancia_radar <= kRadarHastaGadget && limite_radar >= 1 &&
        velocidad > limite_radar) {
        // Near a camera the excess counts from the higher limit. With road 90 and camera 70, speed
        // 80 gives no beep and 100 gives one.
        umbral = limite > 0 && limite > limite_radar ? limite : limite_radar;
        tipo = kTipoRadarGadget;
    } else if (limite >= 1 && velocidad > limite) {
        umbral = limite;
        tipo = kTipoLimiteGadget;
    } else {
        return 0;
    }
    // Rounds the excess to tens: 4 over gives 0, 5 over gives 1, 23 over gives 2, and from 45 over
    // the cap of 5 holds.
    int n = (velocidad - umbral + 5) / 10;
    if (n < 1) return 0;
    n = std::min(n, kMaxPitidosGadget);
    // A change of kind clears the last tick, so the new alarm sounds at once.
    if (tipo != ultimo_tipo) {
        ultimo_pitido = 0;
        ultimo_tipo = tipo;
    }
    const uint32_t intervalo = tipo == kTipoLimiteGadget
                                   ? kIntervaloLimiteGadget
                                   : kFactorRadarGadget * uint32_t(std::max<int32_t>(distancia_radar, 0));
    if (ultimo_pitido != 0 && !(ultimo_pitido + intervalo < ahora)) return 0;
    ultimo_pitido = ahora;
    std::string fichero = TCarpetasConocidas::Ret_Path_AppData().c_str();
    if (!fichero.empty() && fichero.back() != '/') fichero += '/';
    fichero += kFicheroPitido;
    // One request of n beeps: it replaces what still waits, so the beeps are never cut short by each other.
    Pitidos().Ejecuta_WAVs(std::vector<TStringNomFitx>(size_t(n), TStringNomFitx(fichero.c_str())), false,
                           TThreadPitidos::kTipoAlarma, 0);
    return n;
}

int TSpeedGadgetZVK::PitaAlarmas() {
    return PitaAlarmas(GetTickCountAdv());
}
