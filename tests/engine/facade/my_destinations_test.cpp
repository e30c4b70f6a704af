// The engine interface's destination lists: each kind in memory and in its own file, saved through a
// temporary copy so that a failed save keeps the old file, and the last simulated pair of places.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "engine_install.h"
#include "facade/engine_interface.h"
#include "test_support/temp_folder.h"
#include "vectormaps/geocode_list.h"
#include "viewer/viewer.h"

namespace {

namespace fs = std::filesystem;
using facade_test::EnHijo;
using facade_test::EnHijoConMotor;
using facade_test::Instalacion;

TGeoCode* Lugar(const char* nombre, double lon, double lat) {
    auto* g = new TGeoCode();
    g->nombre = nombre;
    g->coord.De_Doubles(lon, lat);
    return g;
}

// The names the file holds, in order, read back by the list's own reader.
std::string Nombres(const std::string& fichero) {
    TListaGeoCodes lista;
    DString error;
    if (!lista.Lee(TStringNomFitx(fichero.c_str()), error, nullptr)) return "unreadable: " + std::string(error.c_str());
    std::string s;
    for (int i = 0; i < lista.lista.Count(); ++i)
        s += std::string(i ? "," : "") + lista.lista[i]->nombre.c_str();
    return s;
}

TEST(MyDestinations, EachKindIsKeptInMemoryAndSavedToItsOwnFile) {
    Instalacion inst;
    EnHijoConMotor(inst, [&](TOrvandalEngineInterface& motor) {
        TListaGeoCodes* itinerario = motor.GetMyDestinations(TOrvandalEngineInterface::kListaItinerario);
        TListaGeoCodes* favoritos = motor.GetMyDestinations(TOrvandalEngineInterface::kListaMisDestinos);
        ASSERT_NE(itinerario, nullptr);
        ASSERT_NE(favoritos, nullptr);
        ASSERT_NE(itinerario, favoritos);
        itinerario->lista.Inserta(Lugar("Stop A", 7.4246, 43.7384));
        itinerario->lista.Inserta(Lugar("Stop B", 7.4200, 43.7310));
        favoritos->lista.Inserta(Lugar("Casino", 7.4276, 43.7396));
        // Unsaved edits are what the next call answers.
        EXPECT_EQ(motor.GetMyDestinations(1), itinerario);
        EXPECT_EQ(motor.GetMyDestinations(1)->lista.Count(), 2);

        const std::string f_itinerario = inst.datos + "/Itinerary.gwpt";
        const std::string f_favoritos = inst.datos + "/MyDestinations.gwpt";
        DString guardado;
        ASSERT_TRUE(motor.SaveMyDestinations(1, guardado)) << guardado.c_str();
        EXPECT_TRUE(guardado.IsEmpty());
        EXPECT_EQ(Nombres(f_itinerario), "Stop A,Stop B");
        EXPECT_FALSE(fs::exists(f_favoritos)) << "saving the itinerary leaves the favourites alone";

        ASSERT_TRUE(motor.SaveMyDestinations(0, guardado)) << guardado.c_str();
        EXPECT_EQ(Nombres(f_favoritos), "Casino");
        EXPECT_EQ(Nombres(f_itinerario), "Stop A,Stop B");
    });
}

TEST(MyDestinations, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    Instalacion inst;
    EnHijoConMotor(inst, [&](TOrvandalEngineInterface& motor) {
        TListaGeoCodes* itinerario = motor.GetMyDestinations(1);
        ASSERT_NE(itinerario, nullptr);
        itinerario->lista.Inserta(Lugar("Kept", 7.4246, 43.7384));
        DString guardado;
        ASSERT_TRUE(motor.SaveMyDestinations(1, guardado)) << guardado.c_str();
        const std::string fichero = inst.datos + "/Itinerary.gwpt";
        ASSERT_EQ(Nombres(fichero), "Kept");

        // The disk is full: the copy cannot be written.
        itinerario->lista.Inserta(Lugar("Lost", 7.4200, 43.7310));
        {
            test_support::ScopedFileSizeLimit full(0);
            EXPECT_FALSE(motor.SaveMyDestinations(1, guardado));
        }
        EXPECT_FALSE(guardado.IsEmpty()) << "a failed save says why";
        EXPECT_EQ(Nombres(fichero), "Kept") << "the old list stays whole";
        EXPECT_EQ(motor.GetMyDestinations(1)->lista.Count(), 2) << "the edit stays in memory";

        EXPECT_TRUE(motor.SaveMyDestinations(1, guardado)) << guardado.c_str();
        EXPECT_EQ(Nombres(fichero), "Kept,Lost");
    });
}

TEST(MyDestinations, WithoutAnEngineNothingIsSavedAndTheErrorSaysSo) {
    EnHijo([] {
        auto* motor = new TOrvandalEngineInterface;
        DString error;
        EXPECT_EQ(motor->GetMyDestinations(1), nullptr);
        EXPECT_FALSE(motor->SaveMyDestinations(1, error));
        EXPECT_FALSE(error.IsEmpty());
        TGeoCode a, b;
        EXPECT_FALSE(motor->GetLastSimulateGeocodes(a, b));
        delete motor;
    });
}

TEST(MyDestinations, SimulationRefusesAnEndWithoutPositionAndKeepsThePairItTried) {
    Instalacion inst;
    EnHijoConMotor(inst, [&](TOrvandalEngineInterface& motor) {
        TGeoCode desde, hasta, a, b;
        desde.tipo_geocode = 2;
        desde.coord.De_Doubles(7.4160, 43.7310);
        hasta.tipo_geocode = 3; // a place without a position
        EXPECT_FALSE(motor.Simulate(desde, hasta));
        EXPECT_FALSE(motor.GetLastSimulateGeocodes(a, b));

        // No map with roads is loaded: the calculation fails, no simulated route stays and nothing is
        // replayed, but the pair tried is kept for the next attempt.
        hasta.nombre = "Casino";
        hasta.coord.De_Doubles(7.4276, 43.7396);
        EXPECT_FALSE(motor.Simulate(desde, hasta));
        ASSERT_TRUE(motor.GetLastSimulateGeocodes(a, b));
        EXPECT_EQ(a.tipo_geocode, 2);
        EXPECT_STREQ(b.nombre.c_str(), "Casino");
        EXPECT_LT(b.coord.Distancia(hasta.coord, 2), 1.0);
        EXPECT_EQ(motor.Datos()->replay.elemento, nullptr);
        for (int i = 0; i < motor.Datos()->Rutas().Count(); ++i)
            EXPECT_STRNE(motor.Datos()->Rutas()[i]->Nombre().c_str(), TVisor_Orvandal_Comun::kRutaSimulador);
    });
}

} // namespace
