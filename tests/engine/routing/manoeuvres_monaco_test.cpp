// Manoeuvres of whole routes over Monaco's network against routino's instructions for the same routes
// (routino_manoeuvres.txt, made by make_routino_manoeuvres.py): the exit number of every roundabout
// left, and the side of every turn that routino calls a turn (2 or more on its scale of -4 to +4).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "guidance_fixture.h"
#include "osm_road_network.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/route_detail.h"
#include "routing/search/path_search.h"
#include "search_fixture.h"
#include "tracks/route.h"

namespace {

using namespace routing_test;

struct Giro {
    double lat, lon;
    int valor; // turns -4 to +4 at a junction, or the exit number of a roundabout left
};
struct RutaRoutino {
    int64_t a = 0, b = 0;
    double km = 0;
    std::vector<Giro> giros, salidas;
};
struct Instrucciones {
    std::set<int64_t> rotondas; // ways tagged as roundabouts
    std::vector<RutaRoutino> rutas;
};

Instrucciones LeeInstrucciones() {
    Instrucciones r;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/routino_manoeuvres.txt");
    std::string linea;
    while (std::getline(f, linea)) {
        std::istringstream in(linea);
        std::string tipo;
        in >> tipo;
        if (tipo == "W") {
            int64_t via;
            while (in >> via)
                r.rotondas.insert(via);
        } else if (tipo == "R") {
            r.rutas.emplace_back();
            in >> r.rutas.back().a >> r.rutas.back().b >> r.rutas.back().km;
        } else if ((tipo == "T" || tipo == "X") && !r.rutas.empty()) {
            Giro g{};
            in >> g.lat >> g.lon >> g.valor;
            (tipo == "T" ? r.rutas.back().giros : r.rutas.back().salidas).push_back(g);
        }
    }
    return r;
}

// Monaco's network as the writer makes it: the road class the guidance reads as a roundabout (3) lies on
// the edges of routino's roundabout ways and on no other edge.
orvan_roadnet::RedOsm RedMonaco(const std::set<int64_t>& rotondas) {
    orvan_roadnet::DatosOsm datos;
    std::string error;
    EXPECT_TRUE(orvan_roadnet::LeeOsm(std::string(ORVAN_TEST_DATA) + "/routing/monaco.osm.gz", datos, error)) << error;
    orvan_roadnet::RedOsm red = orvan_roadnet::ConstruyeRed(datos, orvan_roadnet::OpcionesRed{});
    size_t k = 0, en_rotonda = 0;
    for (const auto& celda : red.red.celdas)
        for (const auto& tramo : celda.tramos) {
            const int64_t via = k < red.via_de_tramo.size() ? red.via_de_tramo[k] : 0;
            EXPECT_EQ(rotondas.count(via) > 0, tramo.clase == 3) << "way " << via << ", class " << tramo.clase;
            en_rotonda += tramo.clase == 3;
            ++k;
        }
    EXPECT_GT(en_rotonda, 0u);
    return red;
}

int Lado(int codigo) {
    if (codigo >= maniobra::kDerechaSuave && codigo <= maniobra::kDerechaFuerte) return 1;
    if (codigo >= maniobra::kIzquierdaSuave && codigo <= maniobra::kIzquierdaFuerte) return -1;
    return 0;
}

// The exit number of a roundabout entry code; 0 for other codes.
int NumeroSalida(int codigo) {
    if (codigo >= 505 && codigo <= 512) return codigo - 504;
    if (codigo >= 551 && codigo <= 558) return codigo - 550;
    return 0;
}

double Metros(const TPuntoCoord& p, double lat, double lon) {
    return orvan_roadnet::Metros(p.Longitud(), p.Latitud(), lon, lat);
}

TEST(ManiobrasMonaco, ExitNumbersAndTurnSidesAgreeWithRoutino) {
    AjustesRuta ajustes;
    guidance_test::AjustesGuia guia;
    const Instrucciones ins = LeeInstrucciones();
    ASSERT_FALSE(ins.rotondas.empty());
    ASSERT_GE(ins.rutas.size(), 15u);
    const orvan_roadnet::RedOsm red = RedMonaco(ins.rotondas);
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice;
    for (size_t n = 0; n < red.nodo_osm.size(); ++n)
        indice[red.nodo_osm[n].id] = int32_t(n);
    Config().Algorithm_Shortest_Route = 2;
    int rutas = 0, salidas = 0, giros = 0;
    for (const RutaRoutino& r : ins.rutas) {
        SCOPED_TRACE(testing::Message() << r.a << " -> " << r.b);
        ASSERT_TRUE(indice.count(r.a) && indice.count(r.b));
        const orvan_roadnet::NodoOsm& na = red.nodo_osm[size_t(indice[r.a])];
        const orvan_roadnet::NodoOsm& nb = red.nodo_osm[size_t(indice[r.b])];
        TRuta ruta;
        TPeticionRuta p;
        p.ruta = &ruta;
        p.inicio = guidance_test::Punto(na.lon, na.lat);
        p.fin = guidance_test::Punto(nb.lon, nb.lat);
        p.tramos_detalle = 0; // every leg at once
        TBusquedaRuta b(e.router.get());
        ASSERT_TRUE(Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, false)) << p.mensaje.c_str();
        ASSERT_NE(ruta.Get_Tramos_OnRoad(), nullptr);
        // Only a route that is routino's own route is compared: the same length along the nodes within 0.3 %.
        const double km = ruta.Get_Tramos_OnRoad()->Distancia_Total() / 1000.0;
        if (std::fabs(km - r.km) > 0.003 * r.km + 0.002) {
            std::printf("%lld -> %lld: %.3f km, routino %.3f km: another route, not compared\n", (long long)r.a,
                        (long long)r.b, km, r.km);
            continue;
        }
        ++rutas;
        // Every roundabout routino leaves is entered on ours with the same exit number, and left where
        // routino leaves it.
        for (const Giro& x : r.salidas) {
            int entrada = -1, salida = -1;
            for (int i = 0; i < ruta.Count(); ++i) {
                const int codigo = ruta.At(i)->codigo_icono;
                if (NumeroSalida(codigo)) entrada = i;
                if (codigo == maniobra::kSalidaTomada && entrada >= 0 && Metros(ruta.At(i)->punto, x.lat, x.lon) < 5) {
                    salida = i;
                    break;
                }
            }
            ASSERT_GE(salida, 0) << "no roundabout left at " << x.lat << " " << x.lon;
            EXPECT_EQ(NumeroSalida(ruta.At(entrada)->codigo_icono), x.valor) << x.lat << " " << x.lon;
            ++salidas;
        }
        // Every turn of ours to one side at a junction where routino turns by 2 or more is to its side.
        for (int i = 1; i + 1 < ruta.Count(); ++i) {
            const TBaliza* punto = ruta.At(i);
            const int lado = Lado(punto->codigo_icono);
            if (lado == 0) continue;
            for (const Giro& g : r.giros)
                if (std::abs(g.valor) >= 2 && Metros(punto->punto, g.lat, g.lon) < 5) {
                    EXPECT_EQ(lado, g.valor > 0 ? 1 : -1)
                        << "code " << punto->codigo_icono << " at " << g.lat << " " << g.lon << " turn " << g.valor;
                    ++giros;
                }
        }
    }
    std::printf("%d routes compared, %d roundabout exits, %d turns\n", rutas, salidas, giros);
    EXPECT_GE(rutas, 12);
    EXPECT_GE(salidas, 10);
    EXPECT_GE(giros, 20);
}

} // namespace
