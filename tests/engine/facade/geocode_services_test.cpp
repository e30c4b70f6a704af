// The engine interface's POI and address searches over the Monaco vector map: the restaurants around Place du
// Casino nearest first with GeodSolve's distances (tests/data/vectormaps/make_search_fixtures.sh), the
// category roots, the map's address index and searches before there is a data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/vectors.h"
#include "child_process.h"
#include "engine_install.h"
#include "facade/engine_interface.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/shell_services.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using facade_test::AbreMapaMonaco;
using facade_test::EnHijo;
using facade_test::EnHijoConMotor;
using facade_test::Instalacion;

// The restaurants layer of the Monaco map.
constexpr int32_t kRestaurantes = 0x2A00;

struct Restaurante {
    double metros;
    std::string nombre;
};

std::vector<Restaurante> Restaurantes() {
    std::vector<Restaurante> v;
    std::ifstream in(std::string(test_support::TestDataFolder()) + "/vectormaps/monaco_restaurants_geod.txt");
    std::string linea;
    while (std::getline(in, linea)) {
        std::istringstream s(linea);
        double lon = 0, lat = 0;
        Restaurante r;
        s >> lon >> lat >> r.metros;
        s.get();
        std::getline(s, r.nombre);
        v.push_back(r);
    }
    std::sort(v.begin(), v.end(), [](const Restaurante& a, const Restaurante& b) { return a.metros < b.metros; });
    return v;
}

TEST(GeocodeServices, NothingIsFoundBeforeTheDataSet) {
    EnHijo([] {
        auto* motor = new TOrvandalEngineInterface;
        VectorP<TGeoCode> r(5, 5, true);
        DString next;
        TGeoCode q;
        q.ciudad = "MON";
        EXPECT_EQ(motor->Geocode_a_Coords(q, r, 0, 10, next), 0);
        std::vector<TElementoGPS*> e;
        EXPECT_TRUE(motor->GetProximityPOIS(4, kRestaurantes, 2, q, "", e, r));
        EXPECT_EQ(r.Count(), 0);
        TGeoCode d;
        EXPECT_FALSE(motor->Coords_a_Geocode(q.coord, 0.0f, d, 16, 0, 0.0, -1.0));
        motor->ClearGeocodeCache();
        delete motor;
    });
}

TEST(GeocodeServices, RestaurantsAroundPlaceDuCasinoNearestFirst) {
    Instalacion inst;
    EnHijoConMotor(inst, [&](TOrvandalEngineInterface& motor) {
        ASSERT_TRUE(AbreMapaMonaco(motor));

        TGeoCode casino;
        casino.tipo_geocode = 2;
        casino.coord.De_Doubles(7.4275, 43.7399);
        std::vector<TElementoGPS*> encontrados;
        VectorP<TGeoCode> r(10, 10, true);
        ASSERT_TRUE(motor.GetProximityPOIS(4, kRestaurantes, 2, casino, "", encontrados, r));
        ASSERT_GT(r.Count(), 0);
        EXPECT_LE(r.Count(), TGeoCode::kMaxResultados);
        for (int i = 1; i < r.Count(); ++i)
            EXPECT_LE(r[i - 1]->distancia, r[i]->distancia);
        // The named restaurant nodes of the extract within 500 m are listed at GeodSolve's distance (within
        // 1 m and 0.35 %); the map also holds restaurants drawn as areas, which the peer's list leaves out.
        const std::vector<Restaurante> esperados = Restaurantes();
        int comparados = 0;
        for (const Restaurante& e : esperados) {
            if (e.metros > 500.0) break;
            const TGeoCode* hallado = nullptr;
            for (int i = 0; i < r.Count() && !hallado; ++i)
                if (e.nombre == r[i]->lugar.c_str()) hallado = r[i];
            ASSERT_NE(hallado, nullptr) << e.nombre;
            EXPECT_NEAR(hallado->distancia, e.metros, 1.0 + 0.0035 * e.metros) << e.nombre;
            ++comparados;
        }
        EXPECT_GE(comparados, 2);

        // The same search by the map's name; another map's name finds nothing.
        VectorP<TGeoCode> por_nombre(10, 10, true);
        motor.GetProximityPOIS(4, kRestaurantes, 2, casino, "MONACO.MPVF", encontrados, por_nombre);
        EXPECT_EQ(por_nombre.Count(), r.Count());
        VectorP<TGeoCode> otro(10, 10, true);
        motor.GetProximityPOIS(4, kRestaurantes, 2, casino, "other.mpvf", encontrados, otro);
        EXPECT_EQ(otro.Count(), 0);

        // The category root: the map's layers (it has no "POIs" node of its own).
        std::vector<TElementoGPS*> raices;
        VectorP<TGeoCode> nada(10, 10, true);
        TGeoCode vacio;
        motor.GetProximityPOIS(20, nullptr, 0, vacio, "", raices, nada);
        ASSERT_EQ(raices.size(), 1u);
        EXPECT_NE(raices[0], nullptr);

        // The map's address index answers the address searches: cities, then a street of the chosen
        // city with its house number placed on the street; a country the map does not cover finds
        // nothing and enables every key.
        TGeoCode q;
        q.pais = "Monaco";
        q.ciudad = "MON";
        VectorP<TGeoCode> ciudades(5, 5, true);
        DString next;
        EXPECT_EQ(motor.Geocode_a_Coords(q, ciudades, 0, 10, next), 2);
        ASSERT_EQ(ciudades.Count(), 2);
        EXPECT_STREQ(ciudades[0]->ciudad.c_str(), "Monaco");
        EXPECT_STREQ(ciudades[1]->distrito.c_str(), "Monaco-Ville");

        // As the address page asks: the chosen city's fields and the typed street.
        TGeoCode calle;
        calle.pais = ciudades[0]->pais;
        calle.ciudad = ciudades[0]->ciudad;
        calle.num_ciudad = ciudades[0]->num_ciudad;
        calle.calle = "PAPALINS";
        calle.numero = 6;
        VectorP<TGeoCode> calles(5, 5, true);
        EXPECT_GE(motor.Geocode_a_Coords(calle, calles, 1, 10, next), 1);
        ASSERT_GE(calles.Count(), 1);
        EXPECT_STREQ(calles[0]->calle.c_str(), "Avenue des Papalins");
        TPuntoCoord casa; // the node that carries number 6, 40 m off the street's line
        casa.De_Doubles(7.4171877, 43.7292829);
        ASSERT_TRUE(calles[0]->coord.Rellenado());
        EXPECT_LT(calles[0]->coord.Distancia(casa, 2), 60.0);

        TGeoCode fuera;
        fuera.pais = "Spain";
        fuera.ciudad = "MON";
        VectorP<TGeoCode> direcciones(5, 5, true);
        EXPECT_EQ(motor.Geocode_a_Coords(fuera, direcciones, 0, 10, next), 0);
        EXPECT_STREQ(next.c_str(), "*");
        EXPECT_EQ(direcciones.Count(), 0);
        motor.ClearGeocodeCache();
        motor.ClearRasterCache();
    });
}

// The facade's services for a slow process, standing in for the application's busy page: they note what the
// page would show and run the work at once.
class ProcesoLentoVisto : public TServiciosFachada {
public:
    bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char* progreso,
                               const char* titulo) override {
        ++veces;
        texto = progreso ? progreso : "";
        titulo_visto = titulo ? titulo : "";
        return TServiciosFachada::Ejecuta_Proceso_Lento(funcion, argumento, error, progreso, titulo);
    }
    int veces = 0;
    std::string texto, titulo_visto;
};

std::vector<std::string> Nombres(const VectorP<TGeoCode>& r) {
    std::vector<std::string> v;
    for (int i = 0; i < r.Count(); ++i)
        v.push_back(r[i]->lugar.c_str());
    return v;
}

// The search is the viewer's: asked without the at-once flag it runs as a slow process that shows "Searching
// POIs....." and finds what the search at once finds; centre kind 0 searches around the current mobile.
TEST(GeocodeServices, TheViewersSearchRunsAsASlowProcessUnlessAskedAtOnce) {
    Instalacion inst;
    EnHijoConMotor(inst, [&](TOrvandalEngineInterface& motor) {
        ASSERT_TRUE(AbreMapaMonaco(motor));
        ASSERT_NE(motor.Visor(), nullptr);

        TGeoCode casino;
        casino.tipo_geocode = 2;
        casino.coord.De_Doubles(7.4275, 43.7399);
        std::vector<TElementoGPS*> encontrados;
        VectorP<TGeoCode> al_momento(10, 10, true);
        ASSERT_TRUE(motor.GetProximityPOIS(TOrvandalEngineInterface::kPOIsAlMomento, kRestaurantes, 2, casino, "",
                                           encontrados, al_momento));
        ASSERT_GT(al_momento.Count(), 1);

        ProcesoLentoVisto servicios;
        TServiciosFachada* antes = &ServiciosFachada();
        SetServiciosFachada(&servicios);
        VectorP<TGeoCode> lento(10, 10, true);
        EXPECT_TRUE(motor.GetProximityPOIS(0, kRestaurantes, 2, casino, "", encontrados, lento));
        EXPECT_EQ(servicios.veces, 1);
        EXPECT_EQ(servicios.texto, "Searching POIs.....");
        EXPECT_EQ(Nombres(lento), Nombres(al_momento));
        // At once, no slow process.
        VectorP<TGeoCode> otra(10, 10, true);
        motor.GetProximityPOIS(TOrvandalEngineInterface::kPOIsAlMomento, kRestaurantes, 2, casino, "", encontrados,
                               otra);
        EXPECT_EQ(servicios.veces, 1);
        SetServiciosFachada(antes);

        // Centre kind 0 is the current mobile's position (the home's last one here).
        TGeoCode aqui;
        ASSERT_TRUE(motor.GetGeocode(aqui, kGeoCodeMovil));
        TGeoCode en_el_movil;
        en_el_movil.tipo_geocode = 2;
        en_el_movil.coord = aqui.coord;
        VectorP<TGeoCode> por_lugar(10, 10, true), por_movil(10, 10, true);
        motor.GetProximityPOIS(TOrvandalEngineInterface::kPOIsAlMomento, kRestaurantes, 2, en_el_movil, "", encontrados,
                               por_lugar);
        motor.GetProximityPOIS(TOrvandalEngineInterface::kPOIsAlMomento, kRestaurantes, 0, TGeoCode(), "", encontrados,
                               por_movil);
        EXPECT_EQ(Nombres(por_movil), Nombres(por_lugar));
    });
}

} // namespace
