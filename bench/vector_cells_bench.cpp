// Vector cells of Monaco against GDAL/OGR: every cell of the detailed level of the map our writer made from
// the OpenStreetMap extract (tests/data/vectormaps/monaco.mpvf), read and decoded (cold: from the map
// file, through the map's reader; warm: decoded from the file's bytes already in memory), against OGR
// fetching the road ways of the same rectangles from a GeoPackage that ogr2ogr makes from the same extract
// (UTM 32 on WGS 84, the highway classes of tools/vectormap/osm_layers.txt): a spatial filter on each
// cell's rectangle, every feature's id, name and geometry read (cold: the GeoPackage opened anew; warm:
// kept open). Our cells hold every layer (buildings, areas, POIs), OGR's answers the roads only.
//
// Before timing: per cell, the way ids of our road objects (their link ids through the writer's side table
// monaco.mpvf.ways) against the ways OGR finds whose geometry crosses the cell's rectangle. Closed highway
// ways tagged area=yes are roads in our map and areas in OGR's (its multipolygons layer): left out.
//
// Needs GDAL (Debian libgdal-dev) and ogr2ogr (gdal-bin); the datum table comes from the build's data folder.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "vectormaps/vector_cell.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"

namespace {

std::string Fuente(const std::string& ruta) {
    return std::string(ORVAN_SOURCE_DIR) + "/" + ruta;
}

[[noreturn]] void Falla(const char* que, const std::string& detalle = "") {
    std::fprintf(stderr, "vector cells bench: %s %s\n", que, detalle.c_str());
    std::exit(1);
}

// The cells and their rectangles (map units, UTM 32 metres).
struct TCelda {
    int32_t fila, columna;
    double x0, y0, x1, y1;
};

struct Escena {
    TMapaVectorialFast mapa;
    std::vector<TCelda> celdas;
    std::vector<char> bytes; // the map file
    std::map<int32_t, int64_t> via_de_link;
    std::set<int32_t> capas_carretera;
    std::string gpkg;

    Escena() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error, ORVAN_DATA_DIR))
            Falla("datum table:", error.c_str());
        const std::string ruta = Fuente("tests/data/vectormaps/monaco.mpvf");
        TPolilineaCoords borde;
        if (!mapa.Lee_Cabecera(TStringNomFitx(ruta.c_str()), error, nullptr, borde, false))
            Falla("monaco.mpvf:", error.c_str());
        TLevelVectorialFast& nivel = *mapa.niveles[0];
        if (!nivel.Lee_Cabecera()) Falla("monaco.mpvf: no level 0");
        for (int32_t f = 0; f < nivel.filas; ++f)
            for (int32_t c = 0; c < nivel.columnas; ++c) {
                TCelda t{f, c, 0, 0, 0, 0};
                nivel.Rect_Celda(c, f, t.x0, t.y0, t.x1, t.y1);
                if (t.x0 > t.x1) std::swap(t.x0, t.x1);
                if (t.y0 > t.y1) std::swap(t.y0, t.y1);
                celdas.push_back(t);
            }
        std::ifstream f(ruta, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());

        std::ifstream vias(ruta + ".ways");
        int32_t link = 0;
        int64_t via = 0;
        while (vias >> link >> via)
            via_de_link[link] = via;

        // The highway classes and their layers.
        std::ifstream tabla(Fuente("tools/vectormap/osm_layers.txt"));
        std::string linea, clases;
        while (std::getline(tabla, linea)) {
            std::istringstream s(linea);
            std::string clave, valor, id;
            s >> clave >> valor >> id;
            if (clave != "highway") continue;
            capas_carretera.insert(int32_t(std::stol(id, nullptr, 0)));
            clases += (clases.empty() ? "'" : ",'") + valor + "'";
        }
        gpkg = orvan_bench::TempFile("monaco_roads.gpkg");
        std::remove(gpkg.c_str());
        const std::string orden = "ogr2ogr -f GPKG -t_srs EPSG:32632 -where \"highway IN (" + clases + ")\" '" + gpkg +
                                  "' '/vsigzip/" + Fuente("tests/data/routing/monaco.osm.gz") + "' lines 2>&1";
        std::string salida;
        if (!orvan_bench::CommandOutput(orden, salida)) Falla("ogr2ogr failed:", salida);
        GDALAllRegister();
    }

    // Ours, cold: each cell read from the map file and decoded.
    int64_t CeldasFichero() {
        int64_t objetos = 0;
        const TLevelVectorialFast& nivel = *mapa.niveles[0];
        for (const TCelda& t : celdas) {
            TDibVect d;
            if (mapa.Lee_Celda_Bloqueando(d, nivel, t.fila, t.columna)) objetos += d.NumObjetos();
        }
        return objetos;
    }

    // Ours, warm: each cell decoded from the file's bytes in memory.
    int64_t CeldasMemoria() {
        int64_t objetos = 0;
        const TLevelVectorialFast& nivel = *mapa.niveles[0];
        TFicheroZVKdatos f(0, bytes.data(), int32_t(bytes.size()));
        for (const TCelda& t : celdas) {
            const size_t p = size_t(nivel.tabla) + 8 * (size_t(t.columna) + size_t(t.fila) * size_t(nivel.columnas));
            int64_t o = 0;
            for (int k = 7; k >= 0; --k)
                o = (o << 8) | uint8_t(bytes[p + size_t(k)]);
            TDibVect d;
            if (o > 0 && f.Posicionate(int32_t(o)) &&
                d.LeeCelda(f, mapa.codificacion, mapa.Version_Codificacion(), nivel.codigo, mapa.capas))
                objetos += d.NumObjetos();
        }
        return objetos;
    }

    // The way ids of our road objects per cell.
    std::vector<std::set<int64_t>> ViasNuestras() {
        std::vector<std::set<int64_t>> vias;
        const TLevelVectorialFast& nivel = *mapa.niveles[0];
        for (const TCelda& t : celdas) {
            std::set<int64_t> s;
            TDibVect d;
            if (mapa.Lee_Celda_Bloqueando(d, nivel, t.fila, t.columna))
                for (int32_t i = 0; i < d.NumObjetos(); ++i) {
                    const TObjetoCelda& o = d.Objeto(i);
                    if (!capas_carretera.count(o.Tipo())) continue;
                    auto v = via_de_link.find(int32_t(o.LinkId()));
                    s.insert(v == via_de_link.end() ? -1 : v->second);
                }
            vias.push_back(s);
        }
        return vias;
    }
};

Escena& E() {
    static Escena e;
    return e;
}

// OGR's side: the road layer of the GeoPackage.
struct Ogr {
    GDALDatasetH ds = nullptr;
    OGRLayerH capa = nullptr;
    int campo_id = -1, campo_nombre = -1;
    explicit Ogr(const std::string& gpkg) {
        ds = GDALOpenEx(gpkg.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (!ds) Falla("OGR cannot open", gpkg);
        capa = GDALDatasetGetLayer(ds, 0);
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(capa);
        campo_id = OGR_FD_GetFieldIndex(defn, "osm_id");
        campo_nombre = OGR_FD_GetFieldIndex(defn, "name");
        if (campo_id < 0) Falla("the GeoPackage has no osm_id");
    }
    ~Ogr() { GDALClose(ds); }

    // Every feature of the cell's rectangle: id, name and points read; exacto keeps only those whose
    // geometry crosses the rectangle (ids into s).
    int64_t Celda(const TCelda& t, std::set<int64_t>* s = nullptr) {
        int64_t puntos = 0;
        OGR_L_SetSpatialFilterRect(capa, t.x0, t.y0, t.x1, t.y1);
        OGR_L_ResetReading(capa);
        OGRGeometryH rect = nullptr;
        if (s) {
            OGRGeometryH anillo = OGR_G_CreateGeometry(wkbLinearRing);
            OGR_G_AddPoint_2D(anillo, t.x0, t.y0);
            OGR_G_AddPoint_2D(anillo, t.x1, t.y0);
            OGR_G_AddPoint_2D(anillo, t.x1, t.y1);
            OGR_G_AddPoint_2D(anillo, t.x0, t.y1);
            OGR_G_AddPoint_2D(anillo, t.x0, t.y0);
            rect = OGR_G_CreateGeometry(wkbPolygon);
            OGR_G_AddGeometryDirectly(rect, anillo);
        }
        while (OGRFeatureH f = OGR_L_GetNextFeature(capa)) {
            const int64_t id = std::strtoll(OGR_F_GetFieldAsString(f, campo_id), nullptr, 10);
            const char* nombre = campo_nombre >= 0 ? OGR_F_GetFieldAsString(f, campo_nombre) : "";
            benchmark::DoNotOptimize(nombre);
            OGRGeometryH g = OGR_F_GetGeometryRef(f);
            if (g) puntos += OGR_G_GetPointCount(g);
            if (s && g && OGR_G_Intersects(g, rect)) s->insert(id);
            OGR_F_Destroy(f);
        }
        if (rect) OGR_G_DestroyGeometry(rect);
        return puntos;
    }
    int64_t Todas(const std::vector<TCelda>& celdas) {
        int64_t puntos = 0;
        for (const TCelda& t : celdas)
            puntos += Celda(t);
        return puntos;
    }
};

orvan_bench::Verdict MismasVias() {
    Escena& e = E();
    const std::vector<std::set<int64_t>> nuestras = e.ViasNuestras();
    Ogr ogr(e.gpkg);
    // Closed highway ways tagged as areas (area=yes) are OGR's multipolygons, not lines: left out.
    std::set<int64_t> lineas;
    OGR_L_SetSpatialFilter(ogr.capa, nullptr);
    OGR_L_ResetReading(ogr.capa);
    while (OGRFeatureH f = OGR_L_GetNextFeature(ogr.capa)) {
        lineas.insert(std::strtoll(OGR_F_GetFieldAsString(f, ogr.campo_id), nullptr, 10));
        OGR_F_Destroy(f);
    }
    std::set<int64_t> areas;
    int64_t total = 0, distintas = 0;
    std::string ejemplo;
    for (size_t i = 0; i < e.celdas.size(); ++i) {
        std::set<int64_t> suyas;
        ogr.Celda(e.celdas[i], &suyas);
        total += int64_t(suyas.size());
        for (int64_t v : nuestras[i])
            if (!lineas.count(v)) {
                areas.insert(v);
            } else if (!suyas.count(v)) {
                ++distintas;
                if (ejemplo.empty()) ejemplo = "ours only: way " + std::to_string(v);
            }
        for (int64_t v : suyas)
            if (!nuestras[i].count(v)) {
                ++distintas;
                if (ejemplo.empty()) ejemplo = "OGR only: way " + std::to_string(v);
            }
    }
    char t[200];
    std::snprintf(t, sizeof t, "%lld ways in %zu cells, %lld differ%s%s; %zu area ways of ours left out",
                  static_cast<long long>(total), e.celdas.size(), static_cast<long long>(distintas),
                  ejemplo.empty() ? "" : "; ", ejemplo.c_str(), areas.size());
    std::fprintf(stderr, "way ids check: %s\n", t);
    return {total > 0 && distintas == 0, t};
}

const bool kParFrio = orvan_bench::Pair(
    "Monaco's detailed cells, cold: read and decoded (OGR GeoPackage opened, spatial filter per cell)",
    "BM_CellsCold_Ours", "BM_CellsCold_Ogr", "OGR", MismasVias);
const bool kParCaliente =
    orvan_bench::Pair("Monaco's detailed cells, warm: decoded (OGR GeoPackage open, spatial filter per cell)",
                      "BM_CellsWarm_Ours", "BM_CellsWarm_Ogr", "OGR", MismasVias);

void BM_CellsCold_Ours(benchmark::State& state) {
    Escena& e = E();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.CeldasFichero());
    state.SetItemsProcessed(state.iterations() * int64_t(e.celdas.size()));
    state.counters["objects"] = double(e.CeldasFichero());
}

void BM_CellsWarm_Ours(benchmark::State& state) {
    Escena& e = E();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.CeldasMemoria());
    state.SetItemsProcessed(state.iterations() * int64_t(e.celdas.size()));
    state.counters["objects"] = double(e.CeldasMemoria());
}

void BM_CellsCold_Ogr(benchmark::State& state) {
    Escena& e = E();
    for (auto _ : state) {
        Ogr ogr(e.gpkg);
        benchmark::DoNotOptimize(ogr.Todas(e.celdas));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(e.celdas.size()));
}

void BM_CellsWarm_Ogr(benchmark::State& state) {
    Escena& e = E();
    Ogr ogr(e.gpkg);
    ogr.Todas(e.celdas);
    for (auto _ : state)
        benchmark::DoNotOptimize(ogr.Todas(e.celdas));
    state.SetItemsProcessed(state.iterations() * int64_t(e.celdas.size()));
}

BENCHMARK(BM_CellsCold_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsCold_Ogr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsWarm_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsWarm_Ogr)->Unit(benchmark::kMillisecond);

} // namespace
