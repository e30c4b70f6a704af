// The live position's navigation and data fields per fix. The navigation step (Calcula_Navegacion) of the
// own mobile along a 10,000-point route with road shapes, one fix every 10 m along it (aim: under 1 ms a
// fix); and the data fields of the moving-map pages, about 60, answered for the current mobile through the
// fleet as the pages ask them after every fix (aim: under 0.5 ms for all). No peer: no other library
// navigates these routes or answers these fields, so the rows give times only. The datum table comes from
// ORVAN_DATA_DIR.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/device_data_set.h"
#include "model/elements/polyline.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "track_walk.h"
#include "tracks/route.h"
#include "viewer/device_viewer.h"

namespace {

using bench_walk::Datums;
using bench_walk::kMetrosGrado;

constexpr int kPuntosRuta = 10000;
constexpr double kPaso = 10.0; // metres between route points and between fixes
constexpr double kLon0 = 2.0, kLat0 = 41.0;
constexpr double kT0 = 1.7e9;

// The fields of the moving-map pages: motion, position and fix, navigation, address and clock, counters.
constexpr int kCamposPaginas[] = {21,  390, 22,  47,  41,  91,  57,  37,  62,  72,  71,  90,  152, 350, 363, 330,
                                  19,  198, 199, 334, 300, 301, 302, 303, 304, 305, 307, 308, 309, 311, 313, 314,
                                  317, 318, 337, 338, 351, 367, 352, 353, 354, 380, 382, 46,  95,  99,  347, 340,
                                  341, 348, 607, 608, 609, 65,  64,  94,  124, 186, 306, 323, 86,  349, 601, 329};

TPuntoCoord Lugar(double norte) {
    TPuntoCoord p;
    p.De_Doubles(kLon0, kLat0 + norte / kMetrosGrado);
    p.altitude = 100.0f;
    return p;
}

TDatosGPSActual Fix(double norte, double t) {
    TDatosGPSActual d;
    d.posicion = Lugar(norte);
    d.hora.SetSegs1970(t);
    d.horaValida = d.fechaValida = d.fixValido = true;
    d.satelites = 8;
    d.hdop = 1.0f;
    d.protocolo = "NMEA";
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    d.simulado = true;
    return d;
}

// A route due north, a point every kPaso metres, each leg with a road shape of five points.
std::unique_ptr<TRuta> RutaLarga() {
    auto r = std::make_unique<TRuta>(nullptr);
    for (int i = 0; i < kPuntosRuta; ++i)
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(Lugar(i * kPaso), "p"));
    for (int i = 0; i + 1 < kPuntosRuta; ++i) {
        auto f = std::make_unique<TPolilineaCoords>();
        for (int k = 0; k <= 4; ++k)
            f->puntos.push_back(Lugar(i * kPaso + k * kPaso / 4.0));
        r->SetTramoOnRoad(i, std::move(f), false);
    }
    return r;
}

// The program's own settings for the live position without its files.
void SinFicheros() {
    Config().GravarTrack_MovingMap = 0;
    Config().GravarTrack_MovingMap_BAK = false;
}

void BM_PasoNavegacionRuta10000(benchmark::State& state) {
    Datums();
    SinFicheros();
    auto ruta = RutaLarga();
    TDatosMovilMovingMap movil(nullptr, nullptr);
    double t = kT0, norte = 0.0;
    movil.Anyade(true, Fix(-kPaso, t++), true);
    movil.Anyade(true, Fix(0.0, t++), true);
    movil.Ini_Navegacion(ruta.get(), 0);
    const double fin = (kPuntosRuta - 2) * kPaso;
    for (auto _ : state) {
        state.PauseTiming();
        norte += kPaso;
        if (norte >= fin) {
            norte = kPaso;
            movil.Reinicia_Navegacion();
            movil.Ini_Navegacion(ruta.get(), 0);
        }
        // The fix's intake runs the step once; the timed step is the same work on the same fix.
        movil.Anyade(true, Fix(norte, t++), true);
        state.ResumeTiming();
        int etapa = 0;
        benchmark::DoNotOptimize(movil.Calcula_Navegacion(etapa, 0));
    }
    if (!(movil.distancia_final > 0.0f)) state.SkipWithError("the mobile was not placed on the route");
    state.SetLabel("no peer");
}
BENCHMARK(BM_PasoNavegacionRuta10000)->Unit(benchmark::kMicrosecond);

void BM_CamposPaginasMovingMap(benchmark::State& state) {
    Datums();
    SinFicheros();
    auto ruta = RutaLarga();
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos(&visor);
    visor.SetDatos(&datos);
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    if (flota == nullptr) {
        state.SkipWithError("no fleet");
        return;
    }
    double t = kT0, norte = 0.0;
    bool cambiado = false;
    flota->RecibePosicion(0, Fix(-kPaso, t++), cambiado);
    flota->RecibePosicion(0, Fix(0.0, t++), cambiado);
    flota->SetIndiceMovilActual(0);
    TDatosMovilMovingMap* movil = flota->MovilActual(false);
    if (movil == nullptr) {
        state.SkipWithError("no current mobile");
        return;
    }
    movil->Ini_Navegacion(ruta.get(), 0);
    const TParamsRetValCampo params(true, false, 0, 1, 0);
    int respondidos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        norte += kPaso;
        if (norte >= (kPuntosRuta - 2) * kPaso) norte = kPaso;
        flota->RecibePosicion(0, Fix(norte, t++), cambiado);
        state.ResumeTiming();
        respondidos = 0;
        for (int campo : kCamposPaginas) {
            TValCampo v;
            respondidos += flota->Retorna_Val_Campo_Global2(TEnumCampo(campo), v, params) ? 1 : 0;
            benchmark::DoNotOptimize(v.valor);
        }
    }
    movil->Reinicia_Navegacion();
    state.counters["fields"] = double(std::size(kCamposPaginas));
    state.counters["answered"] = double(respondidos);
    state.SetLabel("no peer");
}
BENCHMARK(BM_CamposPaginasMovingMap)->Unit(benchmark::kMicrosecond);

} // namespace
