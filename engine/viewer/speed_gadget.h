// The speed bar shown next to the map while driving (speed, the road's limit, the next speed camera) and
// the beeps when the driver is too fast. The device viewer owns one record, fills it after each
// position and asks for the beeps; the map page's radar bar control draws it.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class IDC;
struct TRectIG;

// User-interface thread (the beeps are queued on the engine's sound queue, safe from any thread).
class TSpeedGadgetZVK {
public:
    // The camera distance when no camera lies ahead.
    static constexpr int32_t kSinRadar = -1000;
    // The beep file in the application data folder.
    static constexpr const char* kFicheroPitido = "blip1.wav";

    int32_t velocidad = 0;
    int32_t limite = 0;       // below 1: none
    int32_t limite_radar = 0; // below 1: none
    DString etiqueta_radar;
    int32_t distancia_radar = 0; // metres; negative after passing the camera
    double escala = 1.0;
    double desplazamiento = 0.0;
    uint8_t ultimo_tipo = 0;    // 1 road limit, 2 camera
    uint32_t ultimo_pitido = 0; // tick count of the last beeps

    // Draws the bar into the rectangle.
    void Pinta(IDC& dc, const TRectIG& rect);
    // Queues the beeps due at the tick count given; answers how many were queued.
    int PitaAlarmas(uint32_t ahora);
    int PitaAlarmas();
    // The screen y of a value under the mapping of the last paint.
    int Y(double valor) const { return int(valor * escala + desplazamiento); }

private:
    void Mapea(const TRectIG& rect);
};
