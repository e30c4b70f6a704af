// The fields the data set answers itself: free memory in Kb or Mb, the battery on and off external
// power, the values nothing provides, the view's scale, and the fields it leaves to others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <memory>

#include "maps/map_set.h"
#include "model/interfaces/alt_server.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "model/fields/field_values.h"

namespace {

class TDatosPrueba : public TDatos_Orvandal {
public:
    explicit TDatosPrueba(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return 0; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
    // The scale field is derived from this: 0.25 times 100 gives the "25%" expected of field 1502.
    double GetEscala() override { return 0.25; }
};

// The values the test sources answer.
uint64_t g_libre = 0, g_proceso = 0;
// The sources below read these variables when they are called, so a test can change a value after
// the fixture is built and see it in the next request.
bool g_legible = true, g_ac = false;
int g_porcentaje = 0;

class DataSetFields : public ::testing::Test {
protected:
    DataSetFields() {
        TDatos_Orvandal::TFuentesSistema f;
        f.memoria_libre = [] { return g_libre; };
        f.memoria_proceso = [] { return g_proceso; };
        // Whether the battery could be read is the return value, apart from the charge, so a
        // charge of 0 is not mistaken for a failed reading.
        f.bateria = [](bool& ac, int& porcentaje) {
            ac = g_ac;
            porcentaje = g_porcentaje;
            return g_legible;
        };
        datos.SetFuentesSistema(f);
    }
    // Each request starts from a new value, so a text cannot be left over from an earlier field.
    // The value is returned even when the field was refused.
    TValCampo Pide(int campo, bool esperado = true) {
        TValCampo v;
        EXPECT_EQ(datos.Retorna_Val_Campo(TEnumCampo(campo), v, TParamsRetValCampo()), esperado) << campo;
        return v;
    }

    TElementoRaiz raiz;
    TDatosPrueba datos{&raiz};
};

TEST_F(DataSetFields, FreeMemoryIsShownInKbBelow64MbAndInMbAbove) {
    // The unit changes at exactly 64 << 20 bytes. One byte less is 65535.99 Kb, which is cut and
    // not rounded, hence "65535 Kb"; 40 << 20 divided by 1024 gives 40960.
    struct Caso {
        uint64_t libre;
        const char* texto;
    } casos[] = {
        {70ull << 20, "70 Mb"},
        {40ull << 20, "40960 Kb"},
        {(64ull << 20) - 1, "65535 Kb"},
        {64ull << 20, "64 Mb"},
        {0, "0 Kb"},
    };
    for (const Caso& c : casos) {
        g_libre = c.libre;
        EXPECT_STREQ(Pide(80).texto.c_str(), c.texto);
    }
}

TEST_F(DataSetFields, BatteryTextAndNumberOnAndOffExternalPower) {
    // External power turns the number negative, so 55 becomes -55. Zero has no negative to show,
    // so an empty battery on external power answers -1 and stays distinct from the plain 0 of one
    // off it.
    struct Caso {
        bool legible, ac;
        int porcentaje;
        const char* texto;
        double numero;
    } casos[] = {
        {true, true, 0, "AC 0%", -1.0}, {true, true, 55, "AC 55%", -55.0},     {true, false, 0, "0%", 0.0},
        {true, false, 80, "80%", 80.0}, {false, false, 0, "--", std::nan("")},
    };
    for (const Caso& c : casos) {
        g_legible = c.legible, g_ac = c.ac, g_porcentaje = c.porcentaje;
        const TValCampo v = Pide(98);
        EXPECT_STREQ(v.texto.c_str(), c.texto);
        // An unreadable battery has no number: neither empty (0) nor on external power (negative).
        if (std::isnan(c.numero))
            EXPECT_TRUE(std::isnan(v.AsDouble())) << c.texto;
        else
            EXPECT_EQ(v.AsDouble(), c.numero) << c.texto;
    }
}

TEST_F(DataSetFields, UnprovidedValueScaleAndFieldsLeftToOthers) {
    TValCampo v = Pide(218);
    EXPECT_STREQ(v.texto.c_str(), "--");
    EXPECT_EQ(v.AsDouble(), -1.0);
    v = Pide(1502);
    EXPECT_STREQ(v.texto.c_str(), "25%");
    EXPECT_EQ(v.AsDouble(), 25.0);
    v = Pide(1503);
    EXPECT_EQ(v.AsDouble(), 1.0);
    // Field 56 counts as answered but leaves the value untouched, which only a text set beforehand
    // can show.
    v.SetString("kept");
    EXPECT_TRUE(datos.Retorna_Val_Campo(TEnumCampo(56), v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "kept");
    // Refusal has to cover a number far above the others and a negative one too, not just gaps
    // between known fields.
    for (int campo : {1, 99, 100000, -5})
        Pide(campo, false);
}

// A friends list with unread messages, a flat relief layer and a fleet that knows one field.
class TAmigosPrueba : public TElementoGPS {
public:
    TAmigosPrueba() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    // Returning false for the other fields tells the caller that the value was not filled in.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        if (int(campo) != 394) return false;
        valor.SetDouble(3);
        return true;
    }
};

// A relief layer whose ground lies at one altitude everywhere.
class TRelieveLlano : public TRelieve {
public:
    explicit TRelieveLlano(float altura) : altura_(altura) {}
    // Place and default are ignored, and TieneDatosEn says yes everywhere, so the data set gets
    // this altitude wherever its position is.
    float AlturaEn(const TPuntoCoord&, float, int, int*) override { return altura_; }
    bool TieneDatosEn(const TPuntoCoord&, int, bool) override { return true; }

private:
    float altura_;
};

class TFlotaCampo : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    // Knows fields 19 and 604 and declines the rest, so the data set can go on to its own answers
    // for them.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        if (int(campo) != 19 && int(campo) != 604) return false;
        valor.SetString("fleet");
        return true;
    }
};

TEST_F(DataSetFields, MemoryInUseFriendsMessagesAndProtocolTexts) {
    // 5 << 20 bytes divided by 1024 gives the 5120 Kb expected below.
    g_proceso = 5ull << 20;
    TValCampo v = Pide(2207);
    EXPECT_STREQ(v.texto.c_str(), "5120 Kb");
    EXPECT_EQ(v.AsDouble(), 5120.0);
    // Only the unit is checked, because the test does not set the amount behind this field.
    EXPECT_NE(strstr(Pide(2209).texto.c_str(), " Kb"), nullptr);

    EXPECT_EQ(Pide(394).AsDouble(), 0.0); // no friends list
    datos.SetFriends(std::make_unique<TAmigosPrueba>());
    EXPECT_EQ(Pide(394).AsDouble(), 3.0);

    EXPECT_STREQ(Pide(603).texto.c_str(), ""); // no protocol configured
    for (int campo : {824, 838, 853, 867})
        Pide(campo, true); // the map set answers its cache fields, also without maps
}

TEST_F(DataSetFields, DataPositionCoordinatesAndAltitudeCountAsAnsweredEitherWay) {
    // Pide expects true here: a missing position gives an empty text, but the field still counts
    // as answered.
    for (int campo : {0, 19, 23, 41})
        EXPECT_STREQ(Pide(campo).texto.c_str(), "") << campo; // no position, no relief
    // Longitude comes first, then latitude.
    datos.posicion.De_Doubles(2.0, 41.5);
    EXPECT_STRNE(Pide(0).texto.c_str(), "");
    EXPECT_STREQ(Pide(0).texto.c_str(), Pide(19).texto.c_str());

    ASSERT_TRUE(datos.Relieves().Anyade_Propio(new TRelieveLlano(-1500.0f)));
    EXPECT_STREQ(Pide(23).texto.c_str(), ""); // below -1000: no altitude
    // The first layer covers every place and would go on answering, so it has to go before the
    // second is added.
    datos.Relieves().Vacia();
    ASSERT_TRUE(datos.Relieves().Anyade_Propio(new TRelieveLlano(812.0f)));
    for (int campo : {23, 41}) {
        const TValCampo a = Pide(campo);
        EXPECT_EQ(a.AsDouble(), 812.0) << campo;
        EXPECT_NE(strstr(a.texto.c_str(), "812"), nullptr) << a.texto.c_str();
    }
}

TEST_F(DataSetFields, TheFleetAnswersBeforeTheDataPosition) {
    // The fleet is created together with the data set, so the fixture's datos is too old for this
    // creator and a second data set is built after registering it. The previous creator can be put
    // back straight afterwards.
    const TCreadorVecino antes = CreadorVecino(TVecinoDatos::Flota);
    RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
        return new TFlotaCampo(padre, d);
    });
    TElementoRaiz otra_raiz;
    TDatosPrueba otros{&otra_raiz};
    RegistraCreadorVecino(TVecinoDatos::Flota, antes);
    // With a position set, the data set has an answer of its own for field 19, so "fleet" in the
    // result shows who is asked first.
    otros.posicion.De_Doubles(2.0, 41.5);
    TValCampo v;
    EXPECT_TRUE(otros.Retorna_Val_Campo(TEnumCampo(19), v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "fleet");
    EXPECT_TRUE(otros.Retorna_Val_Campo(TEnumCampo(604), v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "fleet");
}

} // namespace
