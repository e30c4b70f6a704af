// Units of measure: conversions of every magnitude, user units from the settings, names, parsing,
// decimals and the display form of distances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geodesy/units.h"
#include "settings/config.h"

namespace {
// Restores every unit setting to "built-in default" around a test.
class Units : public testing::Test {
protected:
    // The settings are shared by the whole test process, so they are cleared before each test as
    // well as after it. A unit changed by one test can't then alter the results of the next.
    void SetUp() override { Limpia(); }
    void TearDown() override { Limpia(); }
    static void Limpia() {
        TConfig& c = Config();
        for (TintConfig* s : {&c.Unidad_Distancia, &c.Unidad_Anillo, &c.Unidad_Velocidad, &c.Unidad_Alturas,
                              &c.Unidad_Profundidad, &c.Unidad_Vario, &c.Unidad_Temperatura, &c.Unidad_Aceleracion,
                              &c.Unidad_Escala_Mapa, &c.Unidad_Area, &c.Unidad_Energia})
            *s = -1;
    }
    TUnidades u;
};
} // namespace

// Holds only while the settings are at -1. The last row casts a number that is no known magnitude
// and expects UNI_NULA.
TEST_F(Units, BuiltInUserUnits) {
    struct Caso {
        TEnumTipoMagnitudes mag;
        TEnumUnidades unidad;
    } casos[] = {
        {MAG_DISTANCIA, UNI_KM},  {MAG_ALTURA, UNI_METROS},       {MAG_VELOCIDAD, UNI_KM_H},
        {MAG_VARIO, UNI_M_MIN},   {MAG_TEMPERATURA, UNI_CELSIUS}, {MAG_AREA, UNI_M2},
        {MAG_ENERGIA, UNI_KCAL},  {MAG_PRESION, UNI_HPA},         {MAG_ANGULO, UNI_GRADOS},
        {MAG_ANILLO, UNI_METROS}, {MAG_RITMO, UNI_MIN_KM},        {static_cast<TEnumTipoMagnitudes>(47), UNI_NULA}};
    for (const auto& c : casos)
        EXPECT_EQ(u.Unidad_Por_Defecto(c.mag), c.unidad) << c.mag;
}

// The setting holds the position of the unit within its own magnitude, 2 for miles and 1 for
// Fahrenheit. Reordering the units of a magnitude would therefore change the meaning of stored
// settings.
TEST_F(Units, ChangingTheDefaultUnitStoresTheOffsetFromTheBase) {
    u.Cambia_Default_Unit(MAG_DISTANCIA, UNI_MILLAS);
    EXPECT_EQ(static_cast<int>(Config().Unidad_Distancia), 2);
    EXPECT_EQ(u.Unidad_Por_Defecto(MAG_DISTANCIA), UNI_MILLAS);
    u.Cambia_Default_Unit(MAG_TEMPERATURA, UNI_FAHRENHEIT);
    EXPECT_EQ(static_cast<int>(Config().Unidad_Temperatura), 1);
    u.Cambia_Default_Unit(MAG_PRESION, UNI_PASCAL); // no setting: nothing changes
    EXPECT_EQ(u.Unidad_Por_Defecto(MAG_PRESION), UNI_HPA);
}

TEST_F(Units, ConversionsBetweenUnits) {
    struct Caso {
        double x;
        TEnumTipoMagnitudes mag;
        TEnumUnidades desde, hasta;
        // The tolerance is absolute, and 0 asks for the exact value.
        double esperado, tolerancia;
    } casos[] = {
        {5, MAG_VELOCIDAD, UNI_MIN_KM, UNI_KM_H, 12, 1e-12},
        {0, MAG_VELOCIDAD, UNI_KM_H, UNI_MIN_KM, 0, 0},
        {12, MAG_VELOCIDAD, UNI_KM_H, UNI_MIN_KM, 5, 1e-12},
        {300, MAG_TEMPERATURA, UNI_KELVIN, UNI_FAHRENHEIT, 80.33, 1e-9},
        {100, MAG_TEMPERATURA, UNI_CELSIUS, UNI_FAHRENHEIT, 212, 1e-9},
        {212, MAG_TEMPERATURA, UNI_FAHRENHEIT, UNI_KELVIN, 373.15, 1e-9},
        {1, MAG_DISTANCIA, UNI_MILLAS, UNI_METROS, 1609.370878864, 1e-9},
        {1, MAG_DISTANCIA, UNI_MILLAS_NAUTICAS, UNI_KM, 1.85332, 1e-12},
        {1000, MAG_ALTURA, UNI_PIES, UNI_METROS, 304.8, 1e-9},
        {10, MAG_VELOCIDAD, UNI_NUDOS, UNI_M_S, 5.148111111111111, 1e-12},
        {100, MAG_VARIO, UNI_PIES_MIN, UNI_M_MIN, 30.48, 1e-9},
        {1, MAG_ACELERACION, UNI_G, UNI_CM_S2, 980, 1e-9},
        {2, MAG_AREA, UNI_HECTAREAS, UNI_KM2, 0.02, 1e-15},
        {1, MAG_ENERGIA, UNI_KWH, UNI_KCAL, 3600000.0 / 4186, 1e-9},
        {180, MAG_ANGULO, UNI_GRADOS, UNI_RADIANES, 3.141592653589793, 1e-12},
        {1013, MAG_PRESION, UNI_HPA, UNI_PASCAL, 101300, 1e-9},
        {7, MAG_DISTANCIA, static_cast<TEnumUnidades>(999), UNI_METROS, 7, 0},
    };
    // Pace is the inverse of speed, 60 / 5 = 12 km/h, and a speed of 0 gives pace 0 instead of a
    // division by zero. Temperatures need an offset as well as a factor: 300 K is 26.85 Celsius,
    // and 26.85 x 1.8 + 32 = 80.33. An unknown unit leaves the number as it was, here 7.
    for (const auto& c : casos)
        EXPECT_NEAR(u.Convierte(c.x, c.mag, c.desde, c.hasta), c.esperado, c.tolerancia)
            << c.x << " " << c.desde << "->" << c.hasta;
    EXPECT_DOUBLE_EQ(u.KmH_a_ms(36), 10);
}

// The metric forms are kelvin, metres, metres per second and radians. Calls without a unit read or
// give the user's unit, so their results change with the settings.
TEST_F(Units, MetricAndUserForms) {
    EXPECT_NEAR(u.Convierte_a_Metrico(30, MAG_TEMPERATURA, UNI_CELSIUS), 303.15, 1e-9);
    u.Cambia_Default_Unit(MAG_TEMPERATURA, UNI_FAHRENHEIT);
    // The same call as before the change to Fahrenheit: a unit passed explicitly wins over the
    // user's setting.
    EXPECT_NEAR(u.Convierte_a_Metrico(30, MAG_TEMPERATURA, UNI_CELSIUS), 303.15, 1e-9);
    EXPECT_NEAR(u.Convierte_a_Usuario(300, MAG_TEMPERATURA), 80.33, 1e-9);
    EXPECT_NEAR(u.Convierte_a_Metrico(80.33, MAG_TEMPERATURA), 300, 1e-9);
    // Angles shown to the user are brought into one positive turn, so -90 degrees becomes 270.
    EXPECT_NEAR(u.Convierte_a_Usuario(-3.141592653589793 / 2, MAG_ANGULO), 270, 1e-9);
    EXPECT_NEAR(u.Convierte_a_Usuario(2500, MAG_DISTANCIA), 2.5, 1e-12);
    EXPECT_NEAR(u.Convierte_a_Metrico(2.5, MAG_DISTANCIA), 2500, 1e-9);
    u.Cambia_Default_Unit(MAG_VELOCIDAD, UNI_MIN_KM);
    // 10/3 m/s is 12 km/h, and 60 / 12 gives 5 minutes per kilometre.
    EXPECT_NEAR(u.Convierte_a_Usuario(10.0 / 3.0, MAG_VELOCIDAD), 5, 1e-12);
    EXPECT_EQ(u.Convierte_a_Usuario(0, MAG_VELOCIDAD), 0);
    EXPECT_NEAR(u.Convierte_a_Metrico(5, MAG_VELOCIDAD), 10.0 / 3.0, 1e-12);
    Config().Resolucion_Pant_mmPIX = 0.5f;
    // A scale of 2 on pixels of 0.5 mm covers 1 mm of ground per pixel, that is 0.001 m.
    EXPECT_NEAR(u.Convierte(2, MAG_ESCALA_MAPA, UNI_ESCALA, UNI_M_PIXEL), 0.001, 1e-12);
    // Limpia resets only the units, so the pixel size has to be put back here for later tests.
    Config().Resolucion_Pant_mmPIX = 0.48f;
}

// The result is in the user's unit, whatever unit the text names: "1500 m" gives 1.5 because
// distances default to kilometres. The space before the unit is optional. A unit that is not
// recognised, such as "FT", is ignored and the number is taken as already being in the user's
// unit.
TEST_F(Units, ReadingTextsWithUnits) {
    struct Caso {
        TEnumTipoMagnitudes mag;
        const char* texto;
        double esperado;
    } casos[] = {
        {MAG_DISTANCIA, "1500 m", 1.5},
        {MAG_DISTANCIA, "3.2 Mi", 5.1499868123648},
        {MAG_DISTANCIA, "3.2Mi", 5.1499868123648},
        {MAG_DISTANCIA, "12", 12},
        {MAG_DISTANCIA, "12 FT", 12},
        {MAG_DISTANCIA, "-2 km", -2},
        {MAG_VELOCIDAD, "5 min/km", 12},
        {MAG_DISTANCIA, "", 0},
    };
    for (const auto& c : casos)
        EXPECT_NEAR(u.Lee_String_Unit(c.mag, c.texto), c.esperado, 1e-12) << c.texto;
    u.Cambia_Default_Unit(MAG_ALTURA, UNI_PIES);
    EXPECT_EQ(u.Lee_String_Unit(MAG_ALTURA, "120"), 120);
    // With feet as the user's unit, 30.48 m is converted to 100, while the bare "120" above is
    // returned untouched.
    EXPECT_NEAR(u.Lee_String_Unit(MAG_ALTURA, "30.48 m"), 100, 1e-9);
}

TEST_F(Units, NamesAndLookupByName) {
    EXPECT_STREQ(u.Nombre_Unidad(UNI_KM), "km");
    EXPECT_STREQ(u.Nombre_Unidad(UNI_ESCALA), "");
    // The flag asks for the long form, which is also the one Busca_Unidad accepts below.
    EXPECT_STREQ(u.Nombre_Unidad(UNI_ESCALA, true), "1:XXX.XXX");
    // The literal is split because a hex escape takes in every hex digit that follows, and C and F
    // are hex digits.
    EXPECT_STREQ(u.Nombre_Unidad(UNI_CELSIUS), "\xC2\xBA"
                                               "C");
    EXPECT_STREQ(u.Nombre_Unidad(UNI_FAHRENHEIT), "\xC2\xBA"
                                                  "F");
    EXPECT_STREQ(u.Nombre_Unidad(UNI_EURO), "\xE2\x82\xAC");
    EXPECT_STREQ(u.Nombre_Unidad(static_cast<TEnumUnidades>(999)), "");
    EXPECT_STREQ(u.Nombre_Unidad_Mag(MAG_VELOCIDAD), "km/h");
    // The flag here asks for the metric unit of the magnitude in place of the user's.
    EXPECT_STREQ(u.Nombre_Unidad_Mag(MAG_VELOCIDAD, true), "m/s");
    struct Caso {
        const char* nombre;
        TEnumUnidades id;
    } casos[] = {{"1:XXX.XXX", UNI_ESCALA},
                 {"m", UNI_METROS},
                 {"min/km", UNI_MIN_KM},
                 {"K", UNI_KELVIN},
                 {"\xC2\xBA"
                  "C",
                  UNI_CELSIUS},
                 {"hP", UNI_HPA},
                 {"rpm", UNI_RPM},
                 {"FT", UNI_NULA},
                 {"W", UNI_NULA},
                 {"", UNI_NULA},
                 {"s", UNI_NULA}};
    // A name that matches no unit gives UNI_NULA, which callers can tell from a real unit.
    for (const auto& c : casos)
        EXPECT_EQ(u.Busca_Unidad(c.nombre), c.id) << c.nombre;
    DString n;
    u.Nombre_Mag(MAG_VARIO, n);
    EXPECT_STREQ(n.c_str(), "Vario");
    u.Nombre_Mag(static_cast<TEnumTipoMagnitudes>(26), n);
    EXPECT_STREQ(n.c_str(), "Error en la magnitud");
    u.Nombre_Mag(MAG_VO2, n);
    EXPECT_STREQ(n.c_str(), "Error en la magnitud");
    u.Nombre_Mag(MAG_DISTANCIA, n);
    EXPECT_FALSE(n.IsEmpty());
}

TEST_F(Units, OfferedUnitsInOrder) {
    VectorS<TEnumUnidades> l;
    u.Rellena_Lista_Combo(l, MAG_DISTANCIA);
    // The count is asserted first because the elements are then dereferenced up to index 4.
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(*l[0], UNI_KM);
    EXPECT_EQ(*l[4], UNI_PIES);
    VectorS<DString> n;
    u.Rellena_Lista_Combo(n, MAG_ESCALA_MAPA);
    ASSERT_EQ(n.Count(), 3);
    EXPECT_STREQ(n[1]->c_str(), "1:XXX.XXX");
    // A magnitude with no units to offer leaves the list empty.
    VectorS<TEnumUnidades> vacia;
    u.Rellena_Lista_Combo(vacia, MAG_TIEMPO);
    EXPECT_EQ(vacia.Count(), 0);
}

// Decimals depend on unit and magnitude together: metres take none for an altitude but one for a
// distance. Without a unit the user's is used, so a distance gets the 3 decimals of kilometres. An
// unknown unit gets 1.
TEST_F(Units, DecimalsAndDigits) {
    EXPECT_EQ(u.Decimales_Display(UNI_METROS, MAG_ALTURA), 0);
    EXPECT_EQ(u.Decimales_Display(UNI_METROS, MAG_DISTANCIA), 1);
    EXPECT_EQ(u.Decimales_Display(UNI_KM, MAG_DISTANCIA), 3);
    EXPECT_EQ(u.Decimales_Display(UNI_FAHRENHEIT, MAG_TEMPERATURA), 1);
    EXPECT_EQ(u.Decimales_Display(static_cast<TEnumUnidades>(999), MAG_DISTANCIA), 1);
    EXPECT_EQ(u.Decimales_Display(MAG_TRANSPARENCIA), 0);
    EXPECT_EQ(u.Decimales_Display(MAG_OPACIDAD), 0);
    EXPECT_EQ(u.Decimales_Display(MAG_DISTANCIA), 3);
    EXPECT_EQ(u.Decimales_Display(MAG_ALTURA), 0);
    EXPECT_EQ(u.Cifras_Display(MAG_ANGULO), 3);
    EXPECT_EQ(u.Cifras_Display(MAG_DISTANCIA), 0);
    EXPECT_TRUE(TUnidades::IsMagnitudeNumeric(MAG_MONEDA));
    EXPECT_FALSE(TUnidades::IsMagnitudeNumeric(MAG_TIEMPO));
    EXPECT_TRUE(TUnidades::IsMagnitudeString(MAG_PATH));
    EXPECT_FALSE(TUnidades::IsMagnitudeString(MAG_DISTANCIA));
}

// In mode 0 the short form keeps 1500 in metres and has gone over to kilometres by 2500, while the
// long form uses kilometres already at 1500. Mode 1 rounds the kilometres to a step, so 17000 m
// shows as 15 and 300 m as 1.
TEST_F(Units, DisplayFormOfDistances) {
    struct Caso {
        double metros;
        bool corta;
        int modo;
        double valor;
        TEnumUnidades unidad;
        const char* texto;
    } casos[] = {
        {1500, true, 0, 1500, UNI_METROS, "1500"}, {2500, true, 0, 2.5, UNI_KM, "2.500"},
        {1500, false, 0, 1.5, UNI_KM, "1.500"},    {12350, true, 0, 12.35, UNI_KM, "12.35"},
        {17000, true, 1, 15, UNI_KM, "15"},        {8000, true, 1, 7.5, UNI_KM, "7.5"},
        {9000, true, 1, 10, UNI_KM, "10"},         {230000, true, 1, 200, UNI_KM, "200"},
        {300, false, 1, 1, UNI_KM, "1"},
    };
    for (const auto& c : casos) {
        // The call replaces the metres with the displayed value, so it gets a copy and c.metros
        // remains for the messages.
        double v = c.metros;
        // Reset for every row so that a unit left over from the previous one can't satisfy the
        // check.
        TEnumUnidades unidad = UNI_NULA;
        DString t;
        u.Convierte_a_Longitud_Oportuna(v, unidad, t, c.corta, c.modo, false);
        EXPECT_NEAR(v, c.valor, 1e-9) << c.metros;
        EXPECT_EQ(unidad, c.unidad) << c.metros;
        EXPECT_STREQ(t.c_str(), c.texto) << c.metros;
    }
    double v = 2500;
    TEnumUnidades unidad;
    DString t;
    // The last argument adds the unit name to the text; the rows above pass false and get the bare
    // number.
    u.Convierte_a_Longitud_Oportuna(v, unidad, t, true, 0, true);
    EXPECT_STREQ(t.c_str(), "2.500 km");
}

// Values go to a round step near them: 8 is closer to 7.5 than to 10, and 9 is closer to 10. The
// fractions tried go up to a power of ten, 0.3 to 1 and 0.05 to 0.1. A value already on a step
// stays there, and 0 gives 0.
TEST(UnitsStep, StepValues) {
    struct Caso {
        double x, paso;
    } casos[] = {{17, 15}, {8, 7.5}, {9, 10}, {230, 200}, {0.3, 1}, {0.05, 0.1}, {1, 1}, {4, 5}, {0, 0}};
    for (const auto& c : casos)
        EXPECT_NEAR(Valor_Escalon(c.x), c.paso, 1e-12) << c.x;
}
