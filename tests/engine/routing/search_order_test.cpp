// The order in which the path search takes its labels, pop by pop: every label's node and cost on Monaco's
// network (whole calculations in both modes, with a guide line, the relaxed pass and a heading) and on a
// generated lattice of road levels over hundreds of small cells (long routes with the ellipse, the level rule
// and the cell cache releasing cells). The sequences are kept as their count and digest in
// tests/data/routing/search_order.txt, recorded from the search as it was before its per-label work was cut;
// any change of a single pop fails. With ORVAN_SEARCH_ORDER_OUT set the test writes the lines it found there
// (to record them again after a change that means to alter the order).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "osm_road_network.h"
#include "routing/search/path_search.h"
#include "search_fixture.h"
#include "tracks/route.h"

namespace {

using namespace routing_test;
namespace ro = orvan_roadnet;

// A pass's labels as they were taken: how many, and an FNV-1a digest of each one's node and cost bits.
struct Orden {
    int64_t tomadas = 0;
    uint64_t huella = 14695981039346656037ull;
    void Anyade(int32_t nodo, float coste) {
        uint32_t bits = 0;
        std::memcpy(&bits, &coste, sizeof bits);
        for (uint32_t palabra : {uint32_t(nodo), bits})
            for (int k = 0; k < 4; ++k) {
                huella ^= (palabra >> (8 * k)) & 0xFF;
                huella *= 1099511628211ull;
            }
        ++tomadas;
    }
    std::string Linea(const std::string& nombre) const {
        char texto[64];
        std::snprintf(texto, sizeof texto, " %lld %016llx", static_cast<long long>(tomadas),
                      static_cast<unsigned long long>(huella));
        return nombre + texto;
    }
};

// The recorded lines by their name (the name is everything before the last two words).
std::map<std::string, std::string> OrdenesGrabados() {
    std::map<std::string, std::string> grabados;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/search_order.txt");
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        const size_t b = linea.rfind(' '), a = b == std::string::npos ? b : linea.rfind(' ', b - 1);
        if (a != std::string::npos) grabados[linea.substr(0, a)] = linea;
    }
    return grabados;
}

// Collects the searches' lines and compares each with the recorded one.
struct Comprobador {
    std::map<std::string, std::string> grabados = OrdenesGrabados();
    std::vector<std::string> halladas;

    // Watches every pass the calculation object runs while hazlo runs: one line for all of them.
    template <typename F> void Mira(const std::string& nombre, TBusquedaRuta& b, F hazlo) {
        Orden orden;
        b.al_asentar = [&orden](int32_t nodo, float coste) { orden.Anyade(nodo, coste); };
        hazlo();
        b.al_asentar = nullptr;
        const std::string linea = orden.Linea(nombre);
        halladas.push_back(linea);
        EXPECT_GT(orden.tomadas, 0) << nombre;
        const auto g = grabados.find(nombre);
        if (g == grabados.end())
            ADD_FAILURE() << "no recorded order for \"" << nombre << "\"; found: " << linea;
        else
            EXPECT_EQ(linea, g->second) << "the search took other labels or another order";
    }
    ~Comprobador() {
        if (const char* salida = std::getenv("ORVAN_SEARCH_ORDER_OUT")) {
            std::ofstream o(salida, std::ios::app);
            for (const std::string& l : halladas)
                o << l << "\n";
        }
    }
};

// One pass between two nodes.
void PasadaOrden(Comprobador& c, const std::string& nombre, Escenario& e, int32_t a, int32_t b, float rumbo = -1.0f,
                 float factor = 1.39f, bool relajada = false, bool jerarquia = true) {
    TBusquedaRuta busqueda(e.router.get());
    busqueda.FijaActividad();
    c.Mira(nombre, busqueda, [&] {
        TTramosOnRoad tramos;
        float coste = 0;
        DString mensaje;
        int32_t iteraciones = 0;
        int8_t penal = 0;
        EXPECT_TRUE(busqueda.Busca(a, b, rumbo, tramos, coste, nullptr, mensaje, factor, relajada, jerarquia,
                                   iteraciones, penal))
            << nombre << ": " << mensaje.c_str();
    });
}

// The whole calculation between two places (placement, passes, route), along a guide when one is given.
void CalculoOrden(Comprobador& c, const std::string& nombre, Escenario& e, const TPuntoCoord& a, const TPuntoCoord& b,
                  TRuta& ruta, const TRuta* guia = nullptr) {
    TBusquedaRuta busqueda(e.router.get());
    c.Mira(nombre, busqueda, [&] {
        TPeticionRuta p;
        p.inicio = a;
        p.fin = b;
        p.ruta = &ruta;
        EXPECT_TRUE(Routing_CalculaRuta(busqueda, p, 0.000895 * 0.000895, guia, 0, true))
            << nombre << ": " << p.mensaje.c_str();
    });
}

TEST(OrdenBusqueda, MonacosSearchesTakeTheRecordedLabelsInTheRecordedOrder) {
    AjustesRuta ajustes;
    ro::RedOsm red;
    std::string error;
    ASSERT_TRUE(LeeRedMonaco(red, error)) << error;
    Escenario e(red.red);
    const std::vector<int32_t> cruces = CrucesDeCoche(e.Red());
    ASSERT_GT(cruces.size(), 40u);
    auto cruce = [&](size_t k) { return cruces[k * cruces.size() / 12]; };
    Comprobador c;
    for (int algoritmo : {1, 2}) {
        Config().Algorithm_Shortest_Route = algoritmo;
        const std::string modo = algoritmo == 1 ? "monaco fastest " : "monaco shortest ";
        for (size_t k = 0; k < 6; ++k) {
            const int32_t a = cruce(k), b = cruce((k * 5 + 7) % 12);
            TRuta ruta;
            CalculoOrden(c, modo + std::to_string(a) + "-" + std::to_string(b), e, e.Red().PuntoNodo(a),
                         e.Red().PuntoNodo(b), ruta);
            // Again along the route just found: the corridor's boxes and grid.
            TRuta otra;
            CalculoOrden(c, modo + "guided " + std::to_string(a) + "-" + std::to_string(b), e, e.Red().PuntoNodo(a),
                         e.Red().PuntoNodo(b), otra, &ruta);
        }
        PasadaOrden(c, modo + "relaxed", e, cruce(1), cruce(10), -1.0f, 2.0f, true, false);
        PasadaOrden(c, modo + "heading", e, cruce(2), cruce(9), 1.0f);
    }
}

// A lattice of roads every 2 km from 3° E, 45° N, columnas x filas junctions: every line whose number is a
// multiple of 8 a primary road, of 4 a tertiary one, the rest streets; one street link in nine left out (a
// fixed seed), so that junctions differ. OSM ids: 1 + fila * columnas + columna.
ro::DatosOsm RejillaOrden(int32_t columnas, int32_t filas) {
    ro::DatosOsm d;
    const double paso_lat = 2.0 / 111.2, paso_lon = paso_lat / std::cos(45.0 * M_PI / 180.0);
    for (int32_t f = 0; f < filas; ++f)
        for (int32_t c = 0; c < columnas; ++c)
            d.nodos.push_back({1 + int64_t(f) * columnas + c, 3.0 + c * paso_lon, 45.0 + f * paso_lat});
    auto tipo = [](int32_t linea) {
        return ro::TipoDeVia(linea % 8 == 0 ? "primary" : linea % 4 == 0 ? "tertiary" : "residential");
    };
    std::mt19937 azar(17);
    int64_t id = 1;
    // One way per line, cut where a street link is left out.
    auto linea = [&](int32_t numero, int32_t largo, auto nodo) {
        ro::ViaOsm* v = nullptr;
        for (int32_t k = 0; k < largo; ++k) {
            if (!v) {
                v = &d.vias.emplace_back();
                v->id = id++;
                v->tipo = tipo(numero);
            }
            v->nodos.push_back(nodo(k));
            if (numero % 4 != 0 && k > 0 && azar() % 9 == 0) v = nullptr;
        }
    };
    for (int32_t f = 0; f < filas; ++f)
        linea(f, columnas, [&](int32_t c) { return 1 + int64_t(f) * columnas + c; });
    for (int32_t c = 0; c < columnas; ++c)
        linea(c, filas, [&](int32_t f) { return 1 + int64_t(f) * columnas + c; });
    return d;
}

TEST(OrdenBusqueda, ALatticeOverManyCellsTakesTheRecordedLabelsInTheRecordedOrder) {
    AjustesRuta ajustes;
    const int32_t columnas = 121, filas = 31; // 240 x 60 km
    ro::OpcionesRed o;
    o.celda_grados = 0.05;
    o.nivel_alto = 1; // the primary roads' nodes in cells of their own, as the writer lays out a country
    o.celda_alta_grados = 0.1;
    o.nombres = false;
    const ro::RedOsm red = ro::ConstruyeRed(RejillaOrden(columnas, filas), o);
    ASSERT_GT(red.red.celdas.size(), 100u);
    Escenario e(red.red);
    const auto indice = IndicesOsm(red);
    auto nodo = [&](int32_t c, int32_t f) { return indice.at(1 + int64_t(f) * columnas + c); };
    struct Ruta {
        const char* nombre;
        int32_t ca, fa, cb, fb;
    };
    // About 2, 10, 40, 100 and 230 km; the last two are long routes (the ellipse and the level rule).
    const Ruta rutas[] = {{"2 km", 60, 15, 61, 15},
                          {"10 km", 40, 10, 44, 12},
                          {"40 km", 10, 5, 28, 12},
                          {"100 km", 5, 27, 53, 14},
                          {"230 km", 2, 3, 118, 28}};
    Comprobador c;
    for (int algoritmo : {1, 2}) {
        Config().Algorithm_Shortest_Route = algoritmo;
        const std::string modo = algoritmo == 1 ? "lattice fastest " : "lattice shortest ";
        for (const Ruta& r : rutas)
            PasadaOrden(c, modo + r.nombre, e, nodo(r.ca, r.fa), nodo(r.cb, r.fb));
        // The second pass's rules (no level rule) on the long route.
        PasadaOrden(c, modo + "230 km without hierarchy", e, nodo(2, 3), nodo(118, 28), -1.0f, 1.39f, false, false);
        // Whole calculations of 100 km, the second along the first's route (the corridor's grid).
        TRuta ruta, otra;
        const TPuntoCoord a = e.Red().PuntoNodo(nodo(5, 27)), b = e.Red().PuntoNodo(nodo(53, 14));
        CalculoOrden(c, modo + "100 km calculation", e, a, b, ruta);
        CalculoOrden(c, modo + "100 km guided", e, a, b, otra, &ruta);
    }
}

} // namespace
