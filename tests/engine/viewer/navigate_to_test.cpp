// Navigate-to addresses (the reader and the navigation they start) and the navigation target texts of
// command 2480.
#include "viewer/navigate_to.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/known_folders.h"
#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "vectormaps/geocode_list.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"

namespace {

// ---- The reader ----

TEST(NavigateToAddress, ReaderTakesCaseFreeNamesAndDecodedValues) {
    TDireccionNavega d;
    // Each piece goes in with unusual case: the scheme, the host, the field names and the values
    // CAR and onroad. "%20" and "%26" decode to a space and "&". The decoding has to come after
    // the split into fields, otherwise the "&" of "%26Co" would cut the description short at "Port
    // Hercule".
    ASSERT_TRUE(Lee_Direccion_Navega(
        "SARVIK://NavigateTo/?LAT=43.7384&Lon=7.4246&Vehicle=CAR&MODE=onroad&Description=Port%20Hercule%26Co", d));
    EXPECT_DOUBLE_EQ(d.lat, 43.7384);
    EXPECT_DOUBLE_EQ(d.lon, 7.4246);
    EXPECT_EQ(d.vehiculo, 2);
    EXPECT_EQ(d.modo, 1);
    EXPECT_EQ(d.descripcion, "Port Hercule&Co");
    // Order free, no "?", the first of a repeated name counts, a value holding "lat=" is not a latitude.
    ASSERT_TRUE(Lee_Direccion_Navega("sarvik://navigateto/description=flat=9&lon=-1.5&lat=2&lat=3&vehicle=boat", d));
    EXPECT_DOUBLE_EQ(d.lat, 2.0);
    EXPECT_DOUBLE_EQ(d.lon, -1.5);
    // An unknown vehicle does not make the address fail: the reading succeeds and the field keeps
    // its no-value mark.
    EXPECT_EQ(d.vehiculo, TDireccionNavega::kSinValor);
    // Only the first "=" parts the name from the value, so the second one stays in the
    // description.
    EXPECT_EQ(d.descripcion, "flat=9");
}

// Each address breaks one rule: the host or scheme, a coordinate that is absent or empty, text
// that is not wholly a number, a value that is not finite or is out of range, a percent sign
// without two hex digits, or an escape that decodes to a control character (NUL, line feed).
TEST(NavigateToAddress, ReaderRefusesBadAddresses) {
    const char* malas[] = {
        "",
        "sarvik://navigate/lat=1&lon=2",
        "http://navigateto/lat=1&lon=2",
        "sarvik://navigateto/lat=1",
        "sarvik://navigateto/lat=1&lon=",
        "sarvik://navigateto/lat=&lon=2",
        "sarvik://navigateto/lat=abc&lon=2",
        "sarvik://navigateto/lat=1x&lon=2",
        "sarvik://navigateto/lat=nan&lon=2",
        "sarvik://navigateto/lat=1&lon=inf",
        "sarvik://navigateto/lat=90.5&lon=2",
        "sarvik://navigateto/lat=1&lon=-180.01",
        "sarvik://navigateto/lat=1e400&lon=2",
        "sarvik://navigateto/lat=1&lon=2&description=100%",
        "sarvik://navigateto/lat=1&lon=2&description=%zz",
        "sarvik://navigateto/lat=1&lon=2&description=%4",
        "sarvik://navigateto/lat=1&lon=2&description=a%00b",
        "sarvik://navigateto/lat=1&lon=2&description=a%0Ab",
    };
    for (const char* m : malas) {
        TDireccionNavega d;
        EXPECT_FALSE(Lee_Direccion_Navega(m, d)) << m;
    }
    TDireccionNavega d;
    EXPECT_FALSE(Lee_Direccion_Navega(nullptr, d));
    // The limits themselves are accepted: -90 and 180 pass, where 90.5 and -180.01 above are
    // refused.
    EXPECT_TRUE(Lee_Direccion_Navega("sarvik://navigateto/lat=-90&lon=180", d));
}

// ---- The navigation it starts ----

class Visor : public TVisor_OrvandalDuvari {
public:
    // The data set is built with its viewer's address, and can be handed to the viewer only in the
    // body, once the member exists.
    Visor() : datos(this) { SetDatos(&datos); }
    TDatos_Orvandal_Duvari datos;
    int comandas_ui = 0;
};

// Drives a whole viewer with one mobile, so that the tests can see what an address leaves in the
// settings, the history and the mobile's target.
class NavigateTo : public ::testing::Test {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
        ASSERT_NE(flota, nullptr);
        // The own mobile, which navigations start for.
        TDatosGPSActual d;
        // Longitude comes first here, the reverse of the order in the addresses.
        d.posicion.De_Doubles(7.40, 43.72);
        bool cambiado = false;
        // The first position received for identifier 0 creates the mobile; Destino() relies on it
        // being there.
        flota->RecibePosicion(0, d, cambiado);
        ASSERT_EQ(flota->NumMoviles(), 1);
        // These starting values differ from those of "car" (2) and "onroad" (1), so both a change
        // and the lack of one show.
        Config().Vehicle_Type = 1;
        Config().OffRoadOnRoadMode2 = 0;
    }
    // The settings and the application data folder are shared by the whole process, so they are
    // put back for the tests that follow.
    void TearDown() override {
        for (const char* clave : {"Vehicle_Type", "OffRoadOnRoadMode2", "Default_Navigation", "IsRoutingNow"})
            Config().SetValorDefault("TiempoReal", clave);
        Config().SetValorDefault("Directorios", "Data");
        // Resetting the text is not enough: the folder list has to be parsed again from it.
        Config().Data.Parse(true);
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    int Historico() { return flota->ListaHistorico()->lista.Count(); }
    // Null while the mobile navigates nowhere.
    TBaliza* Destino() { return flota->Movil(0)->baliza_objetivo; }

    // Declared before the viewer, so destroyed after it: the folder outlives whatever uses it.
    test_support::TempFolder tmp;
    Visor visor;
    // Points into the viewer's data set, which owns it.
    TControlFlota* flota = nullptr;
};

TEST_F(NavigateTo, AnAddressSetsVehicleAndModeAndNavigates) {
    ASSERT_TRUE(visor.Navega_A_Direccion(
        "SARVIK://NAVIGATETO/?lat=43.7384&lon=7.4246&vehicle=car&mode=onroad&description=Port%20Hercule"));
    EXPECT_TRUE(visor.NavegaA());
    EXPECT_EQ(int(Config().Vehicle_Type), 2);
    EXPECT_EQ(int(Config().OffRoadOnRoadMode2), 1);
    ASSERT_EQ(Historico(), 1);
    const TGeoCode* g = flota->GeocodeHistorico();
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->nombre.c_str(), "Port Hercule") << "the description keeps its case";
    // Points hold degrees in fixed-point words, so the value comes back close to 43.7384 but not
    // exact.
    EXPECT_NEAR(g->coord.Latitud(), 43.7384, 1e-5);
    ASSERT_NE(Destino(), nullptr);
    EXPECT_NEAR(Destino()->punto.Longitud(), 7.4246, 1e-5);
}

// The first two addresses carry a valid vehicle before or after the bad longitude, so nothing may
// be applied until the whole address has been accepted.
TEST_F(NavigateTo, ARefusedAddressChangesNothing) {
    for (const char* m : {"sarvik://navigateto/lat=43.7&lon=&vehicle=car&mode=onroad",
                          "sarvik://navigateto/lat=43.7&lon=NaN&vehicle=car", "sarvik://navigateto/lat=95&lon=7"}) {
        EXPECT_FALSE(visor.Navega_A_Direccion(m)) << m;
    }
    EXPECT_EQ(int(Config().Vehicle_Type), 1);
    EXPECT_EQ(int(Config().OffRoadOnRoadMode2), 0);
    EXPECT_EQ(Historico(), 0);
    EXPECT_EQ(Destino(), nullptr);
    EXPECT_FALSE(visor.NavegaA());
}

TEST_F(NavigateTo, AnUnknownVehicleLeavesTheSettingAndStillNavigates) {
    ASSERT_TRUE(visor.Navega_A_Direccion("sarvik://navigateto/lat=43.73&lon=7.42&vehicle=boat&mode=air"));
    EXPECT_EQ(int(Config().Vehicle_Type), 1);
    EXPECT_EQ(int(Config().OffRoadOnRoadMode2), 0);
    EXPECT_NE(Destino(), nullptr);
}

TEST_F(NavigateTo, TwoPlacesUnder50MetresApartLeaveOneHistoryEntry) {
    ASSERT_TRUE(visor.Navega_A_Direccion("sarvik://navigateto/lat=43.73&lon=7.42&description=first"));
    // About 22 m north.
    ASSERT_TRUE(visor.Navega_A_Direccion("sarvik://navigateto/lat=43.7302&lon=7.42&description=second"));
    EXPECT_EQ(Historico(), 1);
    // About 1.1 km north: a new entry on top.
    ASSERT_TRUE(visor.Navega_A_Direccion("sarvik://navigateto/lat=43.74&lon=7.42&description=third"));
    ASSERT_EQ(Historico(), 2);
    EXPECT_NEAR(flota->GeocodeHistorico()->coord.Latitud(), 43.74, 1e-5);
}

TEST_F(NavigateTo, HistoricTargetWithoutHistoryDoesNothing) {
    visor.Navega_Objetivo("#HISTORIC");
    EXPECT_EQ(Destino(), nullptr);
    ASSERT_TRUE(visor.Navega_A_Direccion("sarvik://navigateto/lat=43.73&lon=7.42"));
    // Clears the target but not the history, which the next call draws on.
    flota->Movil(0)->Reinicia_Navegacion();
    ASSERT_EQ(Destino(), nullptr);
    // The setting stands in for an empty argument.
    Config().Default_Navigation = "#HISTORIC";
    visor.Navega_Objetivo("/start");
    ASSERT_NE(Destino(), nullptr);
    EXPECT_NEAR(Destino()->punto.Latitud(), 43.73, 1e-5);
}

TEST_F(NavigateTo, ATargetFileMissingAtItsPathIsTakenFromTheFirstDataFolder) {
    const std::string datos = tmp.MakeFolder("data");
    test_support::Spit(datos + "/places.gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                                              "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                                              "<wpt lat=\"43.731\" lon=\"7.421\"><name>Alpha</name></wpt>\n"
                                              "<wpt lat=\"43.735\" lon=\"7.425\"><name>Beta</name></wpt>\n</gpx>\n");
    Config().SetValorStr("Directorios", "Data", datos.c_str());
    Config().Data.Parse(true);
    // The third part is the file and the fourth the waypoint's name. The folder does not exist, so
    // places.gpx is found in the data folder; "beta" matches "Beta" whatever the case, giving
    // 43.735 and not Alpha's 43.731.
    visor.Navega_Objetivo("x>y>/no/such/folder/places.gpx>beta");
    ASSERT_NE(Destino(), nullptr);
    EXPECT_NEAR(Destino()->punto.Latitud(), 43.735, 1e-5);
    // A name that is not there: nothing more happens.
    flota->Movil(0)->Reinicia_Navegacion();
    // Here the path is good and only the name fails. The target was cleared just before, as Beta
    // would otherwise still be set and hide the result.
    visor.Navega_Objetivo(("x>y>" + datos + "/places.gpx>Gamma").c_str());
    EXPECT_EQ(Destino(), nullptr);
}

} // namespace
