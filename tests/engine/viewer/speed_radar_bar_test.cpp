// The device viewer's speed-radar bar: when it shows and what its gadget record holds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "model/dataset/device_data_set.h"
#include "model/fields/field_values.h"
#include "model/fields/sound_queue.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "tracks/track_position.h"
#include "viewer/device_viewer.h"
#include "viewer/navigation_targets.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"
#include "viewer_test_fleet.h"

namespace {

// A fleet whose current mobile is a plain element (or none).
class FlotaConMovilBarra : public viewer_test::FlotaConmutada {
public:
    using FlotaConmutada::FlotaConmutada;
    TElementoGPS* MovilActual() const override { return movil; }
    TElementoGPS* movil = nullptr;
};

TElementoGPS* CreaFlotaConMovilBarra(TElementoGPS* padre, TDatos_Orvandal* datos) {
    return new FlotaConMovilBarra(padre, datos);
}

// The device viewer answering the live fields from a table: a field not in it has no answer.
class VisorBarra : public TVisor_OrvandalDuvari {
public:
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        const auto it = campos.find(int(campo));
        if (it == campos.end()) return false;
        valor.valor = it->second.first;
        valor.texto = it->second.second.c_str();
        return true;
    }
    std::map<int, std::pair<double, std::string>> campos;
};

class SpeedRadarBar : public ::testing::Test {
protected:
    SpeedRadarBar() {
        const TCreadorVecino antes = CreadorVecino(TVecinoDatos::Flota);
        RegistraCreadorVecino(TVecinoDatos::Flota, CreaFlotaConMovilBarra);
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        RegistraCreadorVecino(TVecinoDatos::Flota, antes);
        visor.SetDatos(datos.get());
        flota = dynamic_cast<FlotaConMovilBarra*>(&datos->Flota());
        visor.campos = {{CAMPO_VELOCIDAD_MOVIL, {108.7, "108"}},
                        {CAMPO_VELOCIDAD, {90.0, "90"}},
                        {CAMPO_VELOCIDAD_BALIZA_ACTUAL, {80.0, "80"}},
                        {CAMPO_DISTANCIA_RADAR, {1200.0, "Cam A8"}}};
        usa_antes = bool(Config().UseSpeedGadget_p);
        tipos_antes = Config().DistToNext_Poi_Types.d_str().c_str();
    }
    ~SpeedRadarBar() override {
        Config().UseSpeedGadget_p = usa_antes;
        Config().DistToNext_Poi_Types = tipos_antes.c_str();
        Config().DistToNext_Poi_Types.Parse();
        visor.SetDatos(nullptr);
    }
    void Ajusta(bool usa, const char* tipos) {
        Config().UseSpeedGadget_p = usa;
        Config().DistToNext_Poi_Types = tipos;
    }

    VisorBarra visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
    FlotaConMovilBarra* flota = nullptr;
    TElementoGPS movil{OBJ_NINGUNO, nullptr};
    bool usa_antes = false;
    std::string tipos_antes;
};

TEST_F(SpeedRadarBar, TheAnswerFollowsTheSettingAndTheAddressPickingState) {
    ASSERT_NE(flota, nullptr);
    flota->movil = &movil;
    const struct {
        bool usa;
        const char* tipos;
        int estado;
        bool visible, rellena;
    } casos[] = {
        {false, "", 0, false, false},            // bar off, no type chosen: the gadget is left alone
        {false, "Fuel,Parking", 0, false, true}, // bar off but types chosen: refreshed, not shown
        {true, "", 0, true, true},
        {true, "", 19, false, true}, // picking an address
        {true, "", 22, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipos) + " " + std::to_string(c.usa) + " " + std::to_string(c.estado));
        const int antes = visor.SpeedGadget().velocidad;
        visor.campos[CAMPO_VELOCIDAD_MOVIL] = {antes + 7.9, "x"};
        Ajusta(c.usa, c.tipos);
        visor.SetEstado(c.estado);
        EXPECT_EQ(visor.Barra_Velocidad_Visible(), c.visible);
        EXPECT_EQ(visor.SpeedGadget().velocidad, c.rellena ? antes + 7 : antes);
    }
    visor.SetEstado(0);
}

TEST_F(SpeedRadarBar, TheGadgetTakesTheLiveFieldsCutToWholeNumbersAndBeeps) {
    flota->movil = &movil;
    Ajusta(true, "");
    const int peticiones = Pitidos().Peticiones();
    EXPECT_TRUE(visor.Barra_Velocidad_Visible());
    const TSpeedGadgetZVK& g = visor.SpeedGadget();
    EXPECT_EQ(g.velocidad, 108);
    EXPECT_EQ(g.limite, 90);
    EXPECT_EQ(g.limite_radar, 80);
    EXPECT_EQ(g.distancia_radar, 1200);
    EXPECT_STREQ(g.etiqueta_radar.c_str(), "Cam A8");
    // 108 against the road's 90 (the camera 1200 m ahead does not count at 80 as the road is higher):
    // one series of beeps, not repeated at once.
    EXPECT_EQ(Pitidos().Peticiones(), peticiones + 1);
    visor.Barra_Velocidad_Visible();
    EXPECT_EQ(Pitidos().Peticiones(), peticiones + 1);
}

TEST_F(SpeedRadarBar, WithoutACameraAheadOrWithoutAMobile) {
    Ajusta(true, "");
    // No mobile: nothing is read.
    visor.Barra_Velocidad_Visible();
    EXPECT_EQ(visor.SpeedGadget().velocidad, 0);
    // A mobile but no camera field: the distance reads as none ahead, the label empty.
    flota->movil = &movil;
    visor.campos.erase(CAMPO_DISTANCIA_RADAR);
    visor.campos.erase(CAMPO_VELOCIDAD_BALIZA_ACTUAL);
    visor.campos[CAMPO_VELOCIDAD_MOVIL] = {30.2, "30"};
    visor.Barra_Velocidad_Visible();
    EXPECT_EQ(visor.SpeedGadget().velocidad, 30);
    EXPECT_EQ(visor.SpeedGadget().limite_radar, 0);
    EXPECT_EQ(visor.SpeedGadget().distancia_radar, TSpeedGadgetZVK::kSinRadar);
    EXPECT_TRUE(visor.SpeedGadget().etiqueta_radar.IsEmpty());
}

// The navigation of one mobile along one element, at a fractional index and a distance run.
class NavegacionRadares : public TNavegacionMoviles {
public:
    bool Navegando(TElementoGPS*) const override { return true; }
    bool PuedeSaltar(TElementoGPS*, int) const override { return false; }
    TElementoGPS* Salta(TElementoGPS*, int, int& i) override {
        i = -1;
        return nullptr;
    }
    void FuerzaRecalculo(TElementoGPS*) override {}
    void RepiteAviso(TElementoGPS*) override {}
    void CambiaModoGrabacion(TElementoGPS*, int) override {}
    bool UltimaPosicion(TElementoGPS*, TPuntoCoord&) const override { return false; }
    TElementoGPS* MovilDeAmigo(const TControlFlotaBase&, const TElementoGPS*) const override { return nullptr; }
    TElementoGPS* ElementoNavegado(TElementoGPS*) const override { return elemento; }
    bool PosicionEnElemento(TElementoGPS*, float& i, float& r) const override {
        i = indice;
        r = recorrido;
        return elemento != nullptr;
    }
    TElementoGPS* elemento = nullptr;
    float indice = 0.0f, recorrido = 0.0f;
};

// A route east along the equator (points every 0.01 degree, about 1113 m) and point-of-interest lists beside it.
class RouteRadars : public SpeedRadarBar {
protected:
    RouteRadars() {
        antes_navegacion = NavegacionMoviles();
        SetNavegacionMoviles(&navegacion);
        for (double lon : {0.0, 0.01, 0.02}) {
            TPuntoCoord p;
            p.De_Doubles(lon, 0.0);
            ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, ""));
        }
        navegacion.elemento = &ruta;
        flota->movil = &movil;
    }
    ~RouteRadars() override { SetNavegacionMoviles(antes_navegacion); }

    TBalizasPOIs* Lista(const char* fichero, bool radar) {
        auto* l = new TBalizasPOIs(nullptr, radar);
        l->SetNombre(TStringNomFitx(fichero));
        datos->POIs().Anyade(l, -1, true);
        return l;
    }
    // A point at lon, lat (degrees) with a direction byte (2-degree steps; 255 none) and a speed code.
    static TBaliza* Punto(TBalizasPOIs* l, double lon, double lat, int direccion, int codigo) {
        auto* b = new TBaliza(l);
        b->punto.De_Doubles(lon, lat);
        b->SetDireccion(uint8_t(direccion));
        b->SetVelocidad(codigo);
        l->Inserta(b, -1, false);
        return b;
    }
    void Corre(float indice, float recorrido) {
        navegacion.indice = indice;
        navegacion.recorrido = recorrido;
        visor.Actu_Radares_Ruta();
    }
    TEntradaTablaAux& Entrada(int i) { return ruta.GetTablaAux(true)[i]; }

    NavegacionRadares navegacion;
    TNavegacionMoviles* antes_navegacion = nullptr;
    TRuta ruta;
};

TEST_F(RouteRadars, TheNearestRadarAheadBesideTheRouteAndFacingItsWayIsKept) {
    Ajusta(true, "");
    TBalizasPOIs* radares = Lista("/d/Radars.wpt", true);
    Punto(radares, 0.004, 0.0, 255, 9);                     // behind the mobile
    Punto(radares, 0.008, 0.001, 255, 9);                   // 111 m off the route
    Punto(radares, 0.010, 0.0, 135, 9);                     // facing west, the route runs east
    TBaliza* cerca = Punto(radares, 0.012, 0.0001, 255, 0); // 11 m off, no direction, no limit
    TBaliza* lejos = Punto(radares, 0.015, -0.0001, 45, 8); // facing east
    TBalizasPOIs* otros = Lista("/d/Fuel.wpt", false);
    Punto(otros, 0.011, 0.0, 255, 3); // not a radar list

    Corre(0.2f, 0.5f); // under a metre run: nothing is searched yet
    EXPECT_EQ(Entrada(0).estado, TEntradaTablaAux::kBuscar);

    Corre(0.45f, 500.0f);
    EXPECT_EQ(Entrada(0).estado, TEntradaTablaAux::kEncontrado);
    EXPECT_EQ(Entrada(0).elemento, cerca);
    EXPECT_NEAR(Entrada(0).progreso, 0.012 * 111320.0, 10.0);
    EXPECT_EQ(cerca->Velocidad(), 5);                        // found without a limit: 50 km/h
    EXPECT_EQ(Entrada(1).estado, TEntradaTablaAux::kBuscar); // no type chosen: only the radar entry

    // Still within 100 m past it: kept; further on the next one ahead is searched.
    Corre(1.2f, 1400.0f);
    EXPECT_EQ(Entrada(0).elemento, cerca);
    Corre(1.3f, 1500.0f);
    EXPECT_EQ(Entrada(0).elemento, lejos);
    EXPECT_EQ(lejos->Velocidad(), 8);
    // Past the last one: nothing ahead.
    Corre(1.8f, 2000.0f);
    EXPECT_EQ(Entrada(0).estado, TEntradaTablaAux::kNinguno);
    EXPECT_EQ(Entrada(0).elemento, nullptr);
    EXPECT_EQ(Entrada(0).progreso, -1.0f);
}

TEST_F(RouteRadars, EachChosenTypeFindsItsOwnListsAhead) {
    Ajusta(false, "Fuel,Food");
    TBalizasPOIs* fuel = Lista("/d/fuel.wpt", false); // the type matches whatever the letter case
    TBaliza* gasolinera = Punto(fuel, 0.016, 0.0, 255, 0);
    TBalizasPOIs* radares = Lista("/d/Fuel.wpt", true); // a radar list never stands for a type
    TBaliza* radar = Punto(radares, 0.009, 0.0, 255, 9);
    Lista("/d/Parking.wpt", false);
    Corre(0.0f, 100.0f);
    EXPECT_EQ(Entrada(0).elemento, radar);
    EXPECT_EQ(Entrada(1).elemento, gasolinera);
    EXPECT_NEAR(Entrada(1).progreso, 0.016 * 111320.0, 10.0);
    EXPECT_EQ(Entrada(2).estado, TEntradaTablaAux::kNinguno); // no "Food" list
    EXPECT_EQ(Entrada(3).estado, TEntradaTablaAux::kBuscar);  // beyond the chosen types
    // The speed bar's refresh runs the search too.
    Entrada(0).estado = TEntradaTablaAux::kBuscar;
    Entrada(0).elemento = nullptr;
    Config().DistToNext_Poi_Types = "Fuel,Food";
    visor.Barra_Velocidad_Visible();
    EXPECT_EQ(Entrada(0).elemento, radar);
}

TEST_F(RouteRadars, NothingIsTouchedWithoutANavigatedElement) {
    Ajusta(true, "");
    Punto(Lista("/d/Radars.wpt", true), 0.012, 0.0, 255, 9);
    navegacion.elemento = nullptr;
    Corre(0.45f, 500.0f);
    EXPECT_EQ(ruta.GetTablaAux(false), nullptr);
}

TEST_F(RouteRadars, ATrackPlacesItsRadarsAlongItsPointsBetweenMarks) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    // 21 points 100 m apart going north: one leg between the marks at points 0 and 20.
    TTrack track;
    constexpr double kGradosMetro = 1.0 / 111319.49;
    for (int i = 0; i <= 20; ++i) {
        TPuntVol v;
        v.punto.De_Doubles(0.0, 100.0 * i * kGradosMetro);
        v.tiempo = 1.0e5 + 10.0 * i;
        track.Anyade_Punto_Temps(v, 900.0);
    }
    track.RecalculateTodo();
    ASSERT_EQ(track.marcas.size(), 2u);
    navegacion.elemento = &track;
    Ajusta(true, "");
    TBalizasPOIs* radares = Lista("/d/Radars.wpt", true);
    Punto(radares, 40.0 * kGradosMetro, 1000.0 * kGradosMetro, 255, 9); // 40 m off
    Punto(radares, 0.0, 1200.0 * kGradosMetro, 90, 9);                  // facing south
    TBaliza* bueno = Punto(radares, 10.0 * kGradosMetro, 1500.0 * kGradosMetro, 0, 9);
    Corre(0.3f, 300.0f);
    TEntradaTablaAux& e = track.GetTablaAux(true)[0];
    EXPECT_EQ(e.estado, TEntradaTablaAux::kEncontrado);
    EXPECT_EQ(e.elemento, bueno);
    EXPECT_NEAR(e.progreso, 1500.0f, 5.0f);
}

} // namespace
