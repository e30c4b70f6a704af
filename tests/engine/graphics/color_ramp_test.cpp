// The colour ramp: the presets, the spreading of free stops over a range, the colour of a value between,
// on and outside the stops in both lookups, and the ramp files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "graphics/color_ramp.h"
#include "test_support/temp_folder.h"

namespace {

TEST(ColorRamp, TheRainbowSpreadsItsStopsEvenlyOverTheRange) {
    TColorVariableParams r;
    r.SetRango(100.0, 0.0); // either order
    struct Caso {
        double valor;
        TColorIG color;
    } casos[] = {
        {-5.0, TColorIG(0, 0, 255)}, // below: the first stop
        {0.0, TColorIG(0, 0, 255)},    {20.0, TColorIG(0, 255, 255)}, {40.0, TColorIG(0, 255, 0)},
        {60.0, TColorIG(255, 255, 0)}, {80.0, TColorIG(255, 150, 0)}, {100.0, TColorIG(255, 0, 0)},
        {1000.0, TColorIG(255, 0, 0)}, // above: the last stop
        {10.0, TColorIG(0, 127, 255)}, // half way: c = 128, (128 x 255 + 128 x 0) >> 8
        {30.0, TColorIG(0, 255, 127)}, // (128 x 0 + 128 x 255) >> 8 on blue going down
    };
    for (const Caso& c : casos)
        EXPECT_EQ(r.ColorDeValor(c.valor).col, c.color.col) << c.valor;
}

TEST(ColorRamp, FixedStopsKeepTheirValues) {
    TColorVariableParams r;
    r.SetAzulRojo();
    r.SetRango(-10.0, 30.0);
    EXPECT_EQ(r.ColorDeValor(-10.0).col, TColorIG(0, 0, 255).col);
    // Both fixed stops sit at 0: below it the blend towards cyan, from it on towards red from yellow.
    EXPECT_EQ(r.ColorDeValor(-0.001).col, TColorIG(0, 254, 255).col);
    EXPECT_EQ(r.ColorDeValor(0.0).col, TColorIG(255, 255, 0).col);
    EXPECT_EQ(r.ColorDeValor(30.0).col, TColorIG(255, 0, 0).col);
    EXPECT_EQ(r.NumColores(), 4);
}

TEST(ColorRamp, AnyThreadMayAskWhileAnotherChangesTheRange) {
    TColorVariableParams r;
    std::thread cambia([&] {
        for (int i = 0; i < 2000; ++i)
            r.SetRango(0.0, 10.0 + i % 7);
    });
    for (int i = 0; i < 2000; ++i) {
        const TColorIG c = r.ColorDeValor(double(i % 20));
        EXPECT_EQ(c.Alpha(), 0);
    }
    cambia.join();
}

// The keys and colours of a ramp in its order.
std::vector<std::pair<double, uint32_t>> Orden(const TColorVariableParams& r) {
    std::vector<std::pair<double, uint32_t>> v;
    for (const auto& d : r.Paradas())
        v.emplace_back(d.Clave(), d.color.col);
    return v;
}

TEST(ColorRamp, TheTintTableAnswersBothLookupsAsSpecified) {
    TColorVariableHipsometrico r;
    r.SetDefault();
    struct Caso {
        double valor;
        TColorIG doble, entero;
    } casos[] = {
        // The integer tables' 16.16 factors lose a little: 0 blends -10 and 1 to blue 254.
        {0.5, TColorIG(0, 0, 255), TColorIG(0, 0, 254)},
        // 1.0 starts the 1.0-1.001 interval in doubles; both keys truncate to 1 in the integer tables.
        {1.0, TColorIG(0, 0, 255), TColorIG(0, 252, 0)},
        {500.0, TColorIG(126, 255, 0), TColorIG(126, 252, 0)},
        {5000.0, TColorIG(0, 255, 255), TColorIG(0, 255, 255)},
        {-20000.0, TColorIG(0, 0, 0), TColorIG(0, 0, 0)},
    };
    std::lock_guard<std::recursive_mutex> l(r.Bloqueo());
    r.Prepara_Tablas();
    for (const Caso& c : casos) {
        EXPECT_EQ(r.ColorDeValor(c.valor).col, c.doble.col) << c.valor;
        EXPECT_EQ(r.ColorDeValorEntero(int(c.valor)).col, c.entero.col) << c.valor;
    }
}

TEST(ColorRamp, AnIntegerLookupBeforeTheTablesBuildsThemFirst) {
    TColorVariableHipsometrico r;
    r.SetDefault();
    EXPECT_EQ(r.ColorDeValorEntero(500).col, TColorIG(126, 252, 0).col);
    r.SetRango(0.0, 10.0); // frees the tables; the next lookup builds them again
    EXPECT_EQ(r.ColorDeValorEntero(500).col, TColorIG(126, 252, 0).col);
}

TEST(ColorRamp, PresetsWithTwoFixedStopsAtZeroOrderAndSpreadAsExpected) {
    TColorVariableParams r;
    r.SetAzulRojo();
    r.SetRango(-5.0, 10.0);
    const std::vector<std::pair<double, uint32_t>> esperado = {{-5.0, TColorIG(0, 0, 255).col},
                                                               {0.0, TColorIG(0, 255, 255).col},
                                                               {0.0, TColorIG(255, 255, 0).col},
                                                               {10.0, TColorIG(255, 0, 0).col}};
    EXPECT_EQ(Orden(r), esperado);
    // Just below 0 blends blue into cyan; just above, yellow into red.
    EXPECT_EQ(r.ColorDeValor(-0.01).col, TColorIG(0, 254, 255).col);
    EXPECT_EQ(r.ColorDeValor(0.5).col, TColorIG(255, 243, 0).col);

    r.SetArcoIris();
    r.SetRango(0.0, 100.0);
    std::vector<double> claves;
    for (const auto& d : r.Paradas())
        claves.push_back(d.Clave());
    EXPECT_EQ(claves, (std::vector<double>{0, 20, 40, 60, 80, 100}));
}

TEST(ColorRamp, TwoStopsWithOneKeyMakeTheColourJump) {
    TColorVariableParams r;
    r.SetAzulRojo(); // blue, cyan 0, yellow 0, red
    r.SetRango(-10.0, 10.0);
    // Nothing falls between the two stops at 0: the last value below is all but cyan, 0 itself yellow.
    EXPECT_EQ(r.ColorDeValor(-1e-9).col, TColorIG(0, 254, 255).col);
    EXPECT_EQ(r.ColorDeValor(0.0).col, TColorIG(255, 255, 0).col);
    std::lock_guard<std::recursive_mutex> l(r.Bloqueo());
    EXPECT_EQ(r.ColorDeValorEntero(-1).col, TColorIG(0, 229, 254).col);
    EXPECT_EQ(r.ColorDeValorEntero(0).col, TColorIG(254, 254, 0).col);
    r.SetRojoVerde(); // red, yellow 0, yellow 0, green
    r.SetRango(-10.0, 10.0);
    EXPECT_EQ(r.ColorDeValor(-5.0).col, TColorIG(255, 127, 0).col);
    EXPECT_EQ(r.ColorDeValor(5.0).col, TColorIG(127, 255, 0).col);
}

// The bytes of a ramp file: version, range, a count and the stops as given.
std::vector<uint8_t> FicheroRampa(int32_t version, int32_t cuenta, int paradas_reales) {
    std::vector<uint8_t> b;
    auto pon32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto ponDoble = [&pon32](double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        pon32(uint32_t(u));
        pon32(uint32_t(u >> 32));
    };
    pon32(uint32_t(version));
    ponDoble(0.0);
    ponDoble(100.0);
    pon32(uint32_t(cuenta));
    for (int i = 0; i < paradas_reales; ++i) {
        pon32(TColorIG(10 * i, 0, 0).col);
        b.push_back(1);
        ponDoble(10.0 * i);
        ponDoble(10.0 * i);
    }
    return b;
}

// The ramp file's bytes with the double at byte at replaced (range at 4 and 12, stop k's values at
// 24 + 21k + 5 and + 13).
std::vector<uint8_t> ConDoble(std::vector<uint8_t> b, size_t at, double v) {
    std::memcpy(b.data() + at, &v, 8);
    return b;
}

TEST(ColorRamp, RampFilesRoundTripAndABadFileLeavesTheRampAsItWas) {
    test_support::TempFolder carpeta;
    TColorVariableHipsometrico r;
    r.SetDefault();
    const std::string ruta = carpeta.Path("a.hipcolrs");
    ASSERT_TRUE(r.Guarda(TStringNomFitx(ruta.c_str())));
    TColorVariableParams leida;
    DString error;
    ASSERT_TRUE(leida.Lee(TStringNomFitx(ruta.c_str()), error)) << error.c_str();
    EXPECT_EQ(Orden(leida), Orden(r));
    EXPECT_EQ(leida.Minimo(), 0.0);
    EXPECT_EQ(leida.Maximo(), 4000.0);
    EXPECT_EQ(leida.ColorDeValor(500.0).col, TColorIG(126, 255, 0).col);

    struct Caso {
        const char* nombre;
        std::vector<uint8_t> bytes;
        const char* mensaje;
    } casos[] = {
        {"v2.hipcolrs", FicheroRampa(2, 1, 1), "Version error in "},
        {"lies.hipcolrs", FicheroRampa(1, 5, 2), "Wrong stop count in "},
        {"huge.hipcolrs", FicheroRampa(1, 0x7FFFFFFF, 1), "Wrong stop count in "},
        {"negative.hipcolrs", FicheroRampa(1, -1, 0), "Wrong stop count in "},
        {"cut.hipcolrs", std::vector<uint8_t>{1, 0, 0}, "Version error in "},
        {"minus_inf_stop.hipcolrs", ConDoble(FicheroRampa(1, 2, 2), 24 + 21 + 5, -HUGE_VAL), "Wrong stop value in "},
        {"nan_computed.hipcolrs", ConDoble(FicheroRampa(1, 2, 2), 24 + 13, std::nan("")), "Wrong stop value in "},
        {"nan_minimum.hipcolrs", ConDoble(FicheroRampa(1, 2, 2), 4, std::nan("")), "Wrong stop value in "},
        {"inf_maximum.hipcolrs", ConDoble(FicheroRampa(1, 2, 2), 12, HUGE_VAL), "Wrong stop value in "},
    };
    for (const Caso& c : casos) {
        const std::string p = carpeta.Path(c.nombre);
        test_support::Spit(p, c.bytes);
        const auto antes = Orden(leida);
        DString e;
        EXPECT_FALSE(leida.Lee(TStringNomFitx(p.c_str()), e)) << c.nombre;
        EXPECT_EQ(std::string(e.c_str()), std::string(c.mensaje) + p) << c.nombre;
        EXPECT_EQ(Orden(leida), antes) << c.nombre;
    }
    DString e;
    EXPECT_FALSE(leida.Lee(TStringNomFitx(carpeta.Path("missing.hipcolrs").c_str()), e));
    EXPECT_STREQ(e.c_str(), "Error opening missing.hipcolrs");
}

TEST(ColorRamp, TheConfiguredLoadFallsBackToTheTintTable) {
    test_support::TempFolder carpeta;
    static std::string nombre;
    nombre = carpeta.Path("none.hipcolrs");
    TColorVariableParams::SetLectorNombreConfig([] { return DString(nombre.c_str()); });
    TColorVariableHipsometrico r;
    r.SetArcoIris();
    EXPECT_FALSE(r.Carga_Config());
    EXPECT_EQ(r.NumColores(), 9);
    EXPECT_EQ(r.ColorDeValor(500.0).col, TColorIG(126, 255, 0).col);
    // The hypsometric ramp saves to the configured file and a later load reads it back.
    r.SetRango(0.0, 1.0);
    ASSERT_TRUE(r.Guarda_Config());
    TColorVariableHipsometrico otra;
    EXPECT_TRUE(otra.Carga_Config());
    EXPECT_EQ(Orden(otra), Orden(r));
    // A plain ramp has no default and no configured file of its own.
    TColorVariableParams plana;
    nombre = carpeta.Path("none2.hipcolrs");
    EXPECT_FALSE(plana.Carga_Config());
    EXPECT_EQ(plana.NumColores(), 6);
    EXPECT_FALSE(plana.Guarda_Config());
    TColorVariableParams::SetLectorNombreConfig(nullptr);
}

} // namespace
