// The device viewer's speed-radar bar: when it shows and what its gadget record holds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "model/dataset/device_data_set.h"
#include "model/fields/field_values.h"
#include "model/fields/sound_queue.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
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

} // namespace
