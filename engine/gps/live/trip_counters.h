// The trip counters of a mobile (odometers, ascent and descent, energy, CO2, segment totals) with their
// stopwatches. The live position object (mobile.h) holds 17 of them and advances them with every recorded
// step of its live track (mobile_counters.cpp).
#pragma once

#include <cstdint>

#include "base/time_values.h"

// One counter: its kind decides what a step adds. Plain value owned by its mobile; changed by the intake
// under the mobile's block and read by the data fields without a further lock (single floats).
struct TContadorViaje {
    static constexpr int kNumContadores = 17;
    // Kinds with a rule of their own.
    static constexpr int kOdometroTotal = 1;
    static constexpr int kOdometroB = 2;
    static constexpr int kParcialUnaVez = 5;    // reset only once per run; reads 0 before
    static constexpr int kTiempoTotalFijo = 10; // its total stopwatch is never stopped with the others
    static constexpr int kCO2 = 11;
    static constexpr int kOdometroPerfil = 16;
    static constexpr int kTramoDistancia = 13, kTramoSubida = 14, kTramoBajada = 15;
    // Between saves of a counter's value: metres, or kilograms for the CO2 kinds.
    static constexpr int kPasoGuardado = 5000;
    static constexpr int kPasoGuardadoCO2 = 1;

    static bool EsDesnivel(int tipo) { return tipo == 3 || tipo == 4 || tipo == 14 || tipo == 15; }
    static bool EsCO2(int tipo) { return tipo == 11 || tipo == 12; }

    int32_t tipo = 0;
    float valor = 0.0f;
    float guardado = 0.0f;
    float acumulado = 0.0f;
    bool cuenta_atras = false;
    TCronometro total{false};
    TCronometro movimiento{false};
    float subida_pendiente = 0.0f; // m, climb collected below the threshold
    float caida = 0.0f;            // m, descent collected against an ascent counter
};

// What the last counted step added.
struct TUltimosIncrementos {
    float velocidad = 0.0f;
    float distancia = 0.0f;
    float subida = 0.0f;
    float energia = 0.0f;
};
