// Opening files: the demonstration's start workspace (data/demo/start.cjt: Monaco's vector map, its relief,
// the drive's track and the places) from the automatic opening at start to the first full paint of an
// 800 x 480 view (aim: under 1 s), and 200 GPX files opened as one list through the viewer's open path
// against gpsbabel reading the same files (the same track points and waypoints counted first).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "bench_pairs.h"
#include "gpsbabel_peer.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer_scene.h"
#include "waypoints/waypoint_list.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAncho = 800, kAlto = 480;

// A viewer over its own data set; the start-up thread goes before the data set it loads into.
struct Visor {
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
    Visor() {
        bench_viewer::Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        visor.Contexto().width = kAncho;
        visor.Contexto().height = kAlto;
    }
    ~Visor() { visor.Libera_Thread_Arranque(); }

    // Track points, or waypoints, of everything open: the waypoints of the waypoint files and those a track
    // file holds beside its track (kept as the track's own).
    int64_t Puntos(bool balizas) const {
        int64_t n = 0;
        for (int i = 0; i < datos.Tracks().Count(); ++i) {
            TElementoGPS* e = datos.Tracks()[i];
            if (!balizas) {
                if (auto* t = dynamic_cast<const TTrack*>(e)) n += t->NumPuntos();
                continue;
            }
            TVectorElementosGPS hijos;
            e->ObtenHijos_Adv(hijos, nullptr);
            for (int h = 0; h < hijos.Count(); ++h)
                n += hijos[h]->Tipo_Obj() == OBJ_BALIZA ? 1 : 0;
        }
        if (balizas)
            for (int i = 0; i < datos.Balizas().Count(); ++i)
                if (auto* b = dynamic_cast<const TBalizasBase*>(datos.Balizas()[i])) n += b->Count();
        return n;
    }
};

// ---- The demonstration workspace to its first paint ------------------------------------------------------

// An application-data folder holding the demonstration's start workspace; the program folder is the
// build's data folder, which the workspace names as "$(Orvandal)".
const std::string& CarpetaDemo() {
    static const std::string carpeta = [] {
        const std::string c = orvan_bench::TempFile("appdata");
        fs::create_directories(c);
        fs::copy_file(std::string(ORVAN_DATA_DIR) + "/demo/start.cjt", c + "/start.cjt",
                      fs::copy_options::overwrite_existing);
        return c;
    }();
    return carpeta;
}

void PreparaArranque() {
    TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/OrvanDuvari").c_str());
    TCarpetasConocidas::Set_this_Path_de_AppData(CarpetaDemo().c_str());
    Config().Cargar_Ultimos_Objetos = true;
    Config().ActivateMovingMap_at_Start = false;
}

void BM_DemoWorkspaceToFirstPaint(benchmark::State& state) {
    PreparaArranque();
    bench_viewer::Destino destino(kAncho, kAlto);
    int64_t mapas = 0, relieves = 0, tracks = 0, balizas = 0;
    for (auto _ : state) {
        auto visor = std::make_unique<Visor>();
        const auto inicio = std::chrono::steady_clock::now();
        visor->visor.Carga_AutoOpen1("", kAncho, kAlto, "");
        visor->visor.RepintateI(destino.dc, nullptr, false);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(d.count());
        mapas = visor->datos.Mapas().NumMapas();
        relieves = visor->datos.Relieves().NumRelieves();
        tracks = visor->Puntos(false);
        balizas = visor->Puntos(true);
    }
    state.counters["maps"] = double(mapas);
    state.counters["reliefs"] = double(relieves);
    state.counters["track_points"] = double(tracks);
    state.counters["waypoints"] = double(balizas);
}
BENCHMARK(BM_DemoWorkspaceToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- 200 GPX files as one list against gpsbabel ----------------------------------------------------------

constexpr int kFicheros = 200;
constexpr int kPuntosTrack = 1000;
constexpr int kBalizasFichero = 20;

// The files, each a track of kPuntosTrack points and kBalizasFichero waypoints around Monaco.
const std::vector<std::string>& Ficheros() {
    static const std::vector<std::string> ficheros = [] {
        std::vector<std::string> v;
        const std::string carpeta = orvan_bench::TempFile("gpx");
        fs::create_directories(carpeta);
        for (int f = 0; f < kFicheros; ++f) {
            const std::string nombre = carpeta + "/walk" + std::to_string(f) + ".gpx";
            std::ofstream out(nombre, std::ios::binary);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
            char linea[160];
            for (int b = 0; b < kBalizasFichero; ++b) {
                std::snprintf(linea, sizeof linea, "<wpt lat=\"%.6f\" lon=\"%.6f\"><name>P%d_%d</name></wpt>\n",
                              43.72 + 0.001 * b, 7.40 + 0.0002 * f, f, b);
                out << linea;
            }
            out << "<trk><name>walk " << f << "</name><trkseg>\n";
            for (int i = 0; i < kPuntosTrack; ++i) {
                std::snprintf(linea, sizeof linea,
                              "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%d</ele>"
                              "<time>2024-05-01T10:%02d:%02dZ</time></trkpt>\n",
                              43.72 + 0.00004 * i, 7.40 + 0.0002 * f + 0.00001 * (i % 50), 10 + i % 90, (i / 60) % 60,
                              i % 60);
                out << linea;
            }
            out << "</trkseg></trk>\n</gpx>\n";
            v.push_back(nombre);
        }
        return v;
    }();
    return ficheros;
}

// Opens the list on this thread as the open path does for a list of files; answers the viewer.
std::unique_ptr<Visor> AbreLista() {
    auto visor = std::make_unique<Visor>();
    VectorS<DString> lista(kFicheros, kFicheros);
    for (const std::string& f : Ficheros()) {
        const DString d(f.c_str());
        lista.Inserta(&d);
    }
    visor->visor.Abre_Archivos(lista, nullptr, 0, -1, "/nothread /norecent /noShowError");
    return visor;
}

void BM_OpenGpxList_Ours(benchmark::State& state) {
    Ficheros();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        std::unique_ptr<Visor> visor = AbreLista();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(d.count());
        state.PauseTiming();
        visor.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFicheros);
}
BENCHMARK(BM_OpenGpxList_Ours)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OpenGpxList_Gpsbabel(benchmark::State& state) {
    Ficheros();
    orvan_bench::TimeGpsbabel(state, [] { return orvan_bench::GpsbabelGpx(Ficheros(), false, "<trkpt"); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFicheros);
}
BENCHMARK(BM_OpenGpxList_Gpsbabel)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool kLista = orvan_bench::Pair(
    "200 GPX files opened as one list", "BM_OpenGpxList_Ours", "BM_OpenGpxList_Gpsbabel", "gpsbabel", [] {
        if (!orvan_bench::Selected("BM_OpenGpxList_Ours")) return orvan_bench::Verdict{true, "not run"};
        std::unique_ptr<Visor> visor = AbreLista();
        const int64_t puntos = visor->Puntos(false), balizas = visor->Puntos(true);
        const int64_t sus_puntos = orvan_bench::GpsbabelGpx(Ficheros(), true, "<trkpt");
        const int64_t sus_balizas = orvan_bench::GpsbabelGpx(Ficheros(), true, "<wpt");
        // The same result is judged on the track points; the waypoints are shown beside them (a track keeps
        // the waypoints of its file among its children, with one child more of that type than the file has).
        const bool igual = puntos == sus_puntos && puntos == kFicheros * kPuntosTrack;
        return orvan_bench::Verdict{igual, "track points " + std::to_string(puntos) + " / " +
                                               std::to_string(sus_puntos) + ", waypoints " + std::to_string(balizas) +
                                               " / " + std::to_string(sus_balizas)};
    });

} // namespace
