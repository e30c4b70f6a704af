// The proximity and speed-camera check of each processed fix: the viewer's single-waypoint alert
// (Aviso_Waypoint_Moving_Map) and multi-waypoint proximity (Actu_Proximidad_Moving_Map) of the own mobile
// at the next of 1,000 route points, 100 m apart, with 15,000 speed cameras along the route (within 2 km
// of it) and 50,000 alarm waypoints spread over 220 x 170 km around it. Aim: under 1 ms a fix (the viewer
// logs a check above 10 ms). No peer: no other library runs these alerts, so the row gives times only.
// The datum table comes from ORVAN_DATA_DIR.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "alarm_settings.h"
#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr int kPuntosRuta = 1000;
constexpr int kCamaras = 15000;
constexpr int kBalizas = 50000;
constexpr double kLon0 = 2.0, kLat0 = 41.0;
constexpr double kMetrosGrado = 111195.0;
constexpr double kPaso = 100.0; // metres between route points

uint32_t g_semilla = 7654321;
double Aleatorio() {
    g_semilla = g_semilla * 1103515245u + 12345u;
    return (g_semilla >> 8) / 16777216.0;
}

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The route's points: due north from (kLon0, kLat0).
TPuntoCoord PuntoRuta(int i) {
    return Punto(kLon0, kLat0 + i * kPaso / kMetrosGrado);
}

struct Escena {
    TVisor_OrvandalDuvari visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
    Escena() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        visor.SetDatos(datos.get());
        bench_alarms::Alarmas_Sin_Sonido();
        auto* camaras = new TBalizasPOIs(nullptr, true);
        const double largo = (kPuntosRuta - 1) * kPaso / kMetrosGrado;
        const double lateral = 2000.0 / (kMetrosGrado * std::cos(kLat0 * M_PI / 180.0));
        for (int i = 0; i < kCamaras; ++i) {
            auto* b = new TBaliza(camaras);
            b->punto = Punto(kLon0 + lateral * (2.0 * Aleatorio() - 1.0), kLat0 + largo * Aleatorio());
            b->radio_alarma = 200;
            b->SetVelocidad(5);
            b->SetSubString(TBaliza::kNombre, ("camera " + std::to_string(i)).c_str());
            camaras->Inserta(b, -1, false);
        }
        camaras->Ordena(TBalizasBase::CompararLatitud);
        datos->POIs().Anyade(camaras, -1, true);
        auto* balizas = new TBalizas;
        for (int i = 0; i < kBalizas; ++i) {
            auto* b = new TBaliza(balizas);
            b->punto = Punto(kLon0 - 1.0 + 2.0 * Aleatorio(), kLat0 - 0.7 + 1.5 * Aleatorio());
            b->radio_alarma = 100;
            b->SetSubString(TBaliza::kNombre, ("w" + std::to_string(i)).c_str());
            balizas->Inserta(b, -1, false);
        }
        if (!datos->Anyade_Objeto(balizas, error)) {
            std::fprintf(stderr, "alarm waypoints: %s\n", error.c_str());
            std::exit(1);
        }
    }
};

Escena& E() {
    static Escena e;
    return e;
}

void BM_Proximidad_Por_Fix(benchmark::State& state) {
    Escena& e = E();
    int i = 0;
    for (auto _ : state) {
        const TPuntoCoord fix = PuntoRuta(i);
        e.visor.Aviso_Waypoint_Moving_Map(fix, nullptr);
        e.visor.Actu_Proximidad_Moving_Map(fix, nullptr);
        i = (i + 1) % kPuntosRuta;
    }
    benchmark::DoNotOptimize(e.visor.ElementoProximidad());
}

} // namespace

BENCHMARK(BM_Proximidad_Por_Fix)->Unit(benchmark::kMicrosecond);
