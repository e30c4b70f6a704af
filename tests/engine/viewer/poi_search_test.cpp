// The viewer's POI search over Monaco's vector map (tests/data/vectormaps/monaco.mpvf): centre kind 0 is the own
// mobile, kind 1 without a navigation falls back to it, a place that carries its position is searched there, each
// list nearest first; without a layer the category roots are the map's layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodesy/projection.h"
#include "layers/polyline_layer.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/geocode_results.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "viewer/device_viewer.h"
#include "viewer_test_clock.h"
#include "viewer_test_mobile.h"

namespace {

// The restaurants layer of the Monaco map, and Place du Casino.
constexpr int32_t kRestaurantes = 0x2A00;
const TPuntoCoord kCasino = Punto(7.4275, 43.7399);

std::vector<std::string> Nombres(const VectorP<TGeoCode>& r) {
    std::vector<std::string> v;
    for (int i = 0; i < r.Count(); ++i)
        v.push_back(r[i]->lugar.c_str());
    return v;
}

class PoiSearch : public ::testing::Test {
protected:
    PoiSearch() : datos(&visor) {}
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        visor.SetDatos(&datos);
        const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
        ASSERT_NE(visor.Abre_Archivo_SinThread(mapa.c_str(), "/norecent /noShowError"), nullptr);
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        visor.Contexto().SetProyeccion(tm);
        restaurantes.id = kRestaurantes;
    }
    // The names the search at once finds around the given centre kind and place, nearest first.
    std::vector<std::string> Busca(int centro, const TGeoCode& lugar) {
        VectorP<TGeoCode> r(10, 10, true);
        std::vector<TElementoGPS*> elementos;
        EXPECT_TRUE(visor.Busca_POIs(TVisor_Orvandal_Comun::kBuscaPOIsAlMomento, &restaurantes, centro, lugar, "",
                                     elementos, r));
        for (int i = 1; i < r.Count(); ++i)
            EXPECT_LE(r[i - 1]->distancia, r[i]->distancia);
        return Nombres(r);
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TCapaPolilineas restaurantes;
};

TEST_F(PoiSearch, TheCentreIsTheMobileOrThePlaceAsAsked) {
    TGeoCode casino;
    casino.tipo_geocode = 2;
    casino.coord = kCasino;
    const std::vector<std::string> en_el_casino = Busca(TVisor_Orvandal_Comun::kCentroPOIsLugar, casino);
    ASSERT_GT(en_el_casino.size(), 1u);

    // The own mobile at the harbour: kind 0 searches there, not at the place.
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    viewer_test::MovilConDosFixes(*flota);
    TPuntoCoord movil;
    ASSERT_TRUE(datos.Flota().PosicionMovilActualCorregida(movil) && movil.Rellenado());
    TGeoCode en_el_puerto;
    en_el_puerto.tipo_geocode = 2;
    en_el_puerto.coord = movil;
    const std::vector<std::string> en_el_movil = Busca(TVisor_Orvandal_Comun::kCentroPOIsMovil, casino);
    ASSERT_GT(en_el_movil.size(), 1u);
    EXPECT_EQ(en_el_movil, Busca(TVisor_Orvandal_Comun::kCentroPOIsLugar, en_el_puerto));
    EXPECT_NE(en_el_movil, en_el_casino);
    // No navigation: the destination's centre falls back to the mobile.
    EXPECT_EQ(Busca(TVisor_Orvandal_Comun::kCentroPOIsDestino, casino), en_el_movil);
    // A place with its own position is searched there whatever the mobile does.
    EXPECT_EQ(Busca(TVisor_Orvandal_Comun::kCentroPOIsLugar, casino), en_el_casino);
}

TEST_F(PoiSearch, WithoutALayerTheCategoryRootsAreListedAndNoResults) {
    std::vector<TElementoGPS*> raices;
    VectorP<TGeoCode> r(10, 10, true);
    EXPECT_EQ(visor.Busca_POIs_Punto(TVisor_Orvandal_Comun::kBuscaPOIsSoloRaiz, nullptr,
                                     TVisor_Orvandal_Comun::kCentroPOIsMovil, TGeoCode(), "", raices, r),
              1);
    ASSERT_EQ(raices.size(), 1u);
    EXPECT_NE(raices[0], nullptr);
    EXPECT_EQ(r.Count(), 0);
}

} // namespace
