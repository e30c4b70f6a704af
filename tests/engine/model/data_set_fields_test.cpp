// The fields the data set answers itself: free memory in Kb or Mb, the battery on and off external
// power, the values nothing provides, the view's scale, and the fields it leaves to others.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/data_set.h"
#include "model/element_root.h"
#include "model/field_values.h"

namespace {

// A data set that draws nothing and has a fixed scale. The 0.25 is what the scale field must show
// as 25%.
class TDatosPrueba : public TDatos_Orvandal {
public:
    explicit TDatosPrueba(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return 0; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
    double GetEscala() override { return 0.25; }
};

// The values the test sources answer.
uint64_t g_libre = 0;
// The sources read these globals at the moment of each call, so a test changes an answer by
// assigning here, without setting the sources again.
bool g_legible = true, g_ac = false;
int g_porcentaje = 0;

class DataSetFields : public ::testing::Test {
protected:
    DataSetFields() {
        TDatos_Orvandal::TFuentesSistema f;
        f.memoria_libre = [] { return g_libre; };
        // The result tells whether the battery could be read; the two output values are filled in
        // either way, so an unreadable battery is recognised by the result alone.
        f.bateria = [](bool& ac, int& porcentaje) {
            ac = g_ac;
            porcentaje = g_porcentaje;
            return g_legible;
        };
        datos.SetFuentesSistema(f);
    }
    // Starts from a fresh value on each call, so nothing from an earlier field can pass for an
    // answer. `esperado` is whether the data set should answer the field itself.
    TValCampo Pide(int campo, bool esperado = true) {
        TValCampo v;
        EXPECT_EQ(datos.Retorna_Val_Campo(TEnumCampo(campo), v, TParamsRetValCampo()), esperado) << campo;
        return v;
    }

    // Must stay before `datos`, which receives its address: members are built in this order and
    // destroyed in reverse, so the root outlives the data set.
    TElementoRaiz raiz;
    TDatosPrueba datos{&raiz};
};

// The limit itself counts as Mb: 64 << 20 bytes gives "64 Mb". One byte less is 65535.99 Kb, shown
// as 65535 because the fraction is cut and not rounded.
TEST_F(DataSetFields, FreeMemoryIsShownInKbBelow64MbAndInMbAbove) {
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

// The number's sign tells the power source: 55% on external power gives -55, and 80% on battery
// gives 80. Zero has no sign, so 0% on external power is given as -1. An unreadable battery gives
// "--" and 0.
TEST_F(DataSetFields, BatteryTextAndNumberOnAndOffExternalPower) {
    struct Caso {
        bool legible, ac;
        int porcentaje;
        const char* texto;
        double numero;
    } casos[] = {
        {true, true, 0, "AC 0%", -1.0}, {true, true, 55, "AC 55%", -55.0}, {true, false, 0, "0%", 0.0},
        {true, false, 80, "80%", 80.0}, {false, false, 0, "--", 0.0},
    };
    for (const Caso& c : casos) {
        g_legible = c.legible, g_ac = c.ac, g_porcentaje = c.porcentaje;
        const TValCampo v = Pide(98);
        EXPECT_STREQ(v.texto.c_str(), c.texto);
        EXPECT_EQ(v.AsDouble(), c.numero) << c.texto;
    }
}

TEST_F(DataSetFields, UnprovidedValueScaleAndFieldsLeftToOthers) {
    // The same "--" as an unreadable battery, but with the number -1 instead of 0.
    TValCampo v = Pide(218);
    EXPECT_STREQ(v.texto.c_str(), "--");
    EXPECT_EQ(v.AsDouble(), -1.0);
    v = Pide(1502);
    EXPECT_STREQ(v.texto.c_str(), "25%");
    EXPECT_EQ(v.AsDouble(), 25.0);
    v = Pide(1503);
    EXPECT_EQ(v.AsDouble(), 1.0);
    // Field 56 is answered with true yet leaves the value as it was, so a text put in beforehand
    // must survive the call.
    v.SetString("kept");
    EXPECT_TRUE(datos.Retorna_Val_Campo(TEnumCampo(56), v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "kept");
    // Fields the data set does not answer, among them a very large number and a negative one, must
    // return false.
    for (int campo : {1, 99, 100000, -5})
        Pide(campo, false);
}

} // namespace
