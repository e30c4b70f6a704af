// Painting the mobiles of the moving map: 50 mobiles, each with its arrow icon turned by its heading, its
// big label with a description line, two distance rings and the fixed ring, and a heading line, into an
// 800 x 480 frame of the software drawing context (a map 1 pixel per metre around Monaco). Aim: under 4 ms
// of a 16 ms frame. No peer library paints these mobiles, so the run reports our time alone, with the
// time per mobile as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "gps/live/mobile.h"
#include "graphics/imagen.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_root.h"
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
    state.counters["per_mobile"] = benchmark::Counter(
        double(kMoviles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintFiftyMobiles)->ArgName("labels")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
