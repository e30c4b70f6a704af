// Painting the mobiles of the moving map: 50 mobiles, each with its arrow icon turned by its heading, its
// big label with a description line, two distance rings and the fixed ring, and a heading line, into an
// 800 x 480 frame of the software drawing context (a map 1 pixel per metre around Monaco). Aim: under 4 ms
// of a 16 ms frame. And a mobile's fix intake with its sounds: 100 fixes navigating a route with a
// manoeuvre every 400 m (its announcements made as the detail thread makes them), each fix above the
// user's speed limit 30 s after the last alert, so that every fix locates the mobile on the route, checks
// the next manoeuvre's announcements and plays the speed alert (queued on a sound queue whose thread never
// starts; the sounds asked per run are a counter). Aim: under 1 ms per fix. No peer library paints these mobiles or
// announces their manoeuvres, so the runs report our times alone, with the time per mobile or per fix
// as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "gps/live/mobile.h"
#include "graphics/imagen.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_root.h"
#include "model/elements/polyline.h"
#include "model/fields/sound_queue.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/spoken_instructions.h"
#include "routing/search/route_building.h"
#include "tracks/route.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
#include "test_support/tm_view.h"

namespace {

constexpr int kAncho = 800, kAlto = 480, kMoviles = 50;
constexpr double kLon0 = 7.4246, kLat0 = 43.7384;
constexpr double kGradosPorMetro = 1.0 / 111195.0;
constexpr double kPi = 3.14159265358979323846;

struct Escena {
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    std::vector<std::unique_ptr<TDatosMovilMovingMap>> moviles;
    TImagenIG img;
    IDCcoord dc;
    bool ok = false;

    Escena() {
        Carga_Tabla_Datums();
        TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/program").c_str());
        TConfig& c = Config();
        c.Nom_Bitmap_MovingMap3 = "arrow-01.png";
        c.Cursor_Size = 1.0f;
        c.Usar_Anillo_Variable2 = 1;
        c.Numero_Anillos_Variable2 = 2;
        c.Radio_Anillo_Variable2 = 25.0f;
        c.Usar_Anillo_Fijo2 = 1;
        c.Radio_Anillo_Fijo2 = 60.0f;
        c.Usar_Linea_Proa2 = 1;
        c.Pixels_Linea_Proa = 60;
        c.OnRoadMagnet_RouteDist = 0;
        c.OnRoadMagnet_StreetDist = 0;
        // Ten columns of five rows, 70 m apart, headings all round.
        for (int i = 0; i < kMoviles; ++i) {
            auto m = std::make_unique<TDatosMovilMovingMap>(&datos, nullptr);
            m->PonFlag(TElementoGPS::kFlagVisible, true);
            m->activo = true;
            m->tiene_posicion = true;
            const double este = -315.0 + 70.0 * (i % 10), norte = -140.0 + 70.0 * (i / 10);
            TPuntVol* p = m->recientes.PuntoMod(m->recientes.NumPuntos() - 1);
            p->punto.De_Doubles(kLon0 + este * kGradosPorMetro / std::cos(kLat0 * kPi / 180.0),
                                kLat0 + norte * kGradosPorMetro);
            TTempsUTC ahora;
            ahora.Set_Ahora();
            p->tiempo = ahora.Segs1970();
            m->gps.fixValido = true;
            m->gps.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
            m->rumbo = float(i * 2.0 * kPi / kMoviles);
            m->velocidad = 8.0f;
            m->identificador = ("M" + std::to_string(i)).c_str();
            m->descripcion = "Fleet";
            moviles.push_back(std::move(m));
        }
        ok = img.CreaCompatible(kAncho, -kAlto, 16);
        dc.Set_hDC(img.RetornaHDC());
        dc.width = float(kAncho);
        dc.height = float(kAlto);
        TPuntoCoord centro;
        centro.De_Doubles(kLon0, kLat0);
        ok = ok && test_support::VistaTM(dc, centro, 1.0f, kAncho / 2.0f, kAlto / 2.0f);
    }
};

// Arguments: 1 with the labels, 0 without (the rest of the drawing alone).
void BM_PaintFiftyMobiles(benchmark::State& state) {
    Escena e;
    if (!e.ok) {
        state.SkipWithError("no frame");
        return;
    }
    const bool etiquetas = state.range(0) != 0;
    int pintados = 0;
    for (auto _ : state) {
        e.img.GetRasterizer()->Clear(TColorIG(255, 255, 255));
        pintados = 0;
        for (auto& m : e.moviles)
            pintados += m->Pinta(e.dc, etiquetas, etiquetas);
    }
    if (pintados != kMoviles) state.SkipWithError("a mobile was not painted");
    state.counters["per_mobile"] = benchmark::Counter(double(kMoviles), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintFiftyMobiles)->ArgName("labels")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Fixes with announcements and a speed alert ------------------------------------------------------

constexpr int kFijos = 100;
constexpr double kPasoFijo = 15.0;      // metres between fixes (15 m/s at one fix a second)
constexpr double kPasoManiobra = 400.0; // metres between the route's manoeuvres
constexpr int kFijosPrevios = 3;        // untimed fixes that give the mobile its speed
constexpr uint32_t kPasoTick = 30001;   // ms between fixes as the speed alert counts them
constexpr double kT0 = 1700000000.0;

uint32_t& TickBench() {
    static uint32_t tick = 1000000;
    return tick;
}

TPuntoCoord PuntoNorte(double metros) {
    TPuntoCoord p;
    p.De_Doubles(kLon0, kLat0 + metros * kGradosPorMetro);
    p.altitude = 50.0f;
    return p;
}

TDatosGPSActual FijoNorte(double metros, double t) {
    TDatosGPSActual d;
    d.posicion = PuntoNorte(metros);
    d.hora.SetSegs1970(t);
    d.horaValida = true;
    d.fechaValida = true;
    d.fixValido = true;
    d.satelites = 8;
    d.hdop = 1.0f;
    d.velocidad = float(kPasoFijo); // the receiver's speed, m/s
    d.protocolo = "NMEA";
    d.ultimaFrase = "GPGGA,";
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    d.simulado = true;
    return d;
}

// A shaped route due north, long enough for the fixes, turning right and left by turns at every point
// (announcements made as the detail thread makes them).
std::unique_ptr<TRuta> RutaConManiobras() {
    const int puntos = int(kFijos * kPasoFijo / kPasoManiobra) + 3;
    auto r = std::make_unique<TRuta>(nullptr);
    for (int i = 0; i < puntos; ++i)
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(PuntoNorte(i * kPasoManiobra), "p"));
    for (int i = 0; i + 1 < puntos; ++i) {
        auto f = std::make_unique<TPolilineaCoords>();
        for (int k = 0; k <= 10; ++k)
            f->puntos.push_back(PuntoNorte(i * kPasoManiobra + k * kPasoManiobra / 10.0));
        r->SetTramoOnRoad(i, std::move(f), false);
    }
    for (int i = 0; i < puntos; ++i)
        r->At(i)->codigo_icono = i == 0            ? maniobra::kInicio
                                 : i == puntos - 1 ? maniobra::kFin
                                 : i % 2 != 0      ? maniobra::kDerecha
                                                   : maniobra::kIzquierda;
    TContextoRouting contexto(nullptr);
    Routing_AvisosTramo(contexto, *r, 0, puntos - 1);
    return r;
}

void BM_FixesWithAnnouncementsAndSpeedAlert(benchmark::State& state) {
    Carga_Tabla_Datums();
    TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/program").c_str());
    TConfig& c = Config();
    c.SpeedAlertType = 3;
    c.Use_GPS_speed = true;
    c.UserMaxSpeed = 30.0f; // km/h: 15 m/s is above it
    c.Volumen_Mute = false;
    c.GravarTrack_MovingMap = 0;
    c.GravarTrack_MovingMap_BAK = false;
    c.Animate_Extrapolating = false;
    c.OnRoadMagnet_RouteDist = 0;
    c.OnRoadMagnet_StreetDist = 0;
    GetTickCountAdv_SetSource([] { return TickBench(); });
    TThreadPitidos pitidos;
    pitidos.Termina();
    int peticiones = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TDatosMovilMovingMap::ReiniciaNavegacionProceso();
        auto ruta = RutaConManiobras();
        auto m = std::make_unique<TDatosMovilMovingMap>(nullptr, nullptr);
        m->pitidos = &pitidos;
        double t = kT0;
        for (int i = -kFijosPrevios; i <= 0; ++i) {
            m->Anyade(true, FijoNorte(i * kPasoFijo, t), true);
            t += 1.0;
        }
        m->Ini_Navegacion(ruta.get(), 0);
        const int antes = pitidos.Peticiones();
        state.ResumeTiming();
        for (int i = 1; i <= kFijos; ++i) {
            TickBench() += kPasoTick;
            m->Anyade(true, FijoNorte(i * kPasoFijo, t), true);
            t += 1.0;
        }
        state.PauseTiming();
        peticiones = pitidos.Peticiones() - antes;
        m.reset();
        ruta.reset();
        state.ResumeTiming();
    }
    GetTickCountAdv_SetSource(nullptr);
    TDatosMovilMovingMap::ReiniciaNavegacionProceso();
    // Every fix alerts; the announcements come on top.
    if (peticiones < kFijos) {
        const std::string texto = "a fix played no speed alert: " + std::to_string(peticiones) + " sounds";
        state.SkipWithError(texto.c_str());
    }
    state.counters["sounds_per_run"] = double(peticiones);
    state.counters["per_fix"] =
        benchmark::Counter(double(kFijos), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixesWithAnnouncementsAndSpeedAlert)->Unit(benchmark::kMillisecond);
