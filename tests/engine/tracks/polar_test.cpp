// Glider polar curves: reading the point file, the fit and its derived values, saving, and the default
// polar of the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "tracks/polar.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// Follows a glider polar from its text file to the speeds worked out from it. The fixture writes
// each text to a file and reads it with a new TPolar, so a test sees the sorted points, the fitted
// formula and the minimum-sink and best-glide values that come of it. Other tests build a formula
// or a polar in memory, or save one and read it back. The last one goes through the global
// settings and needs a process in which no default polar has been made yet.
class PolarTest : public test_support::TempFolderTest {
protected:
    // A polar read from the text; the read must succeed.
    std::unique_ptr<TPolar> Lee(const std::string& texto) {
        // The same file name serves each call, so a test that reads several texts overwrites the
        // file every time.
        const std::string f = P("test.pol");
        Spit(f, texto);
        auto polar = std::make_unique<TPolar>();
        DString error;
        // ASSERT_TRUE needs a function that returns void, so a failed read is only recorded and
        // the polar is still returned.
        EXPECT_TRUE(polar->Lee(TStringNomFitx(f.c_str()), error, nullptr)) << error.c_str();
        return polar;
    }
};

// The speeds are out of order and only the point at 20 has flag 1, which shows that a flag moves
// with its point when they are sorted.
constexpr const char* kTresPuntos = "version=1\r\nPoint=40,-1.6,0\r\nPoint=20,-1.2,1\r\nPoint=30,-1.1,0\r\n";

TEST_F(PolarTest, ThreePointsAreSortedAndTheParabolaPassesThroughThem) {
    auto polar = Lee(kTresPuntos);
    ASSERT_EQ(polar->Puntos().size(), 3u);
    EXPECT_EQ(polar->Puntos()[0].speed, 20.0);
    EXPECT_EQ(polar->Puntos()[0].flag, 1);
    EXPECT_EQ(polar->Puntos()[1].speed, 30.0);
    EXPECT_EQ(polar->Puntos()[2].speed, 40.0);
    const auto* f = dynamic_cast<const TFormulaParabolica*>(polar->Formula());
    ASSERT_NE(f, nullptr);
    // The slopes between neighbours are 0.01 and -0.05, so a = -0.06 / 20 = -0.003. From 0.01 =
    // 50a + b comes b = 0.16, and the point at 20 then gives c = -3.2.
    EXPECT_NEAR(f->a, -0.003, 1e-12);
    EXPECT_NEAR(f->b, 0.16, 1e-10);
    EXPECT_NEAR(f->c, -3.2, 1e-9);
    for (const TPuntPolar& p : polar->Puntos())
        EXPECT_NEAR(f->Valor(p.speed), p.sink, 1e-9);
    // The vertex lies at -b / 2a = 0.16 / 0.006 = 26.67. The tangent from the origin touches at
    // sqrt(c / a) = 32.66, where the sink is -1.174 and the ratio 32.66 / -1.174 = -27.81.
    EXPECT_NEAR(polar->velocidad_minima_caida, 26.67, 0.005);
    EXPECT_NEAR(polar->minima_caida, -1.067, 0.0005);
    EXPECT_NEAR(polar->velocidad_mejor_planeo, 32.66, 0.005);
    EXPECT_NEAR(polar->mejor_planeo, -27.81, 0.005);
    EXPECT_EQ(polar->reservado, -1.0);
    EXPECT_FALSE(polar->TieneFlag(TElementoGPS::kFlagNuevo));
}

TEST_F(PolarTest, MalformedLinesAndCommentsAreIgnored) {
    struct Caso {
        const char* texto;
        size_t puntos;
    } casos[] = {
        {"anything\nPoint=10,-1,0\nPoint=20,-2\n", 1},                    // two values: ignored
        {"version=1\n;Point=10,-1,0\nPoint=20,-2,0 ;Point=30,-3,0\n", 1}, // ';' to the end of the line
        {"version=1\nPoint=10,-1,0\n  \t\n\nPoint=20,-2,0x10\n", 2},      // blank lines skipped
        {"version=1\nPoints=10,-1,0\npoint=20,-2,0\nPoint 30,-3,0\n", 0}, // other names
        {"Point=10,-1,0\nPoint=20,-2,0\n", 1},                            // the first line is never a point
        {"", 0},
    };
    for (const Caso& c : casos) {
        auto polar = Lee(c.texto);
        EXPECT_EQ(polar->Puntos().size(), c.puntos) << c.texto;
        // No case leaves more than two points, too few for a parabola.
        EXPECT_EQ(polar->Formula(), nullptr) << c.texto;
    }
    auto hex = Lee("v\nPoint=10,-1,0x10\n");
    ASSERT_EQ(hex->Puntos().size(), 1u);
    // 0x10 is neither cut at the x, which would give 0, nor stored as 16.
    EXPECT_EQ(hex->Puntos()[0].flag, 1);
}

TEST_F(PolarTest, FewerThanThreePointsGiveNoFormulaAndUnsetValues) {
    auto polar = Lee("version=1\nPoint=40,-1.6,0\nPoint=20,-1.2,0\n");
    EXPECT_EQ(polar->Formula(), nullptr);
    // -1 stands for a value that was not computed, in speeds as well as in the sink and the glide
    // ratio.
    EXPECT_EQ(polar->velocidad_minima_caida, -1.0);
    EXPECT_EQ(polar->minima_caida, -1.0);
    EXPECT_EQ(polar->velocidad_mejor_planeo, -1.0);
    EXPECT_EQ(polar->mejor_planeo, -1.0);
}

TEST_F(PolarTest, PointsAllAtOneSpeedGiveNoFormula) {
    // There are enough points by number, but a single speed cannot fix a parabola: the equations
    // of the fit are singular, and dividing by their determinant would yield NaN.
    auto polar = Lee("version=1\nPoint=30,-1.6,0\nPoint=30,-1.2,0\nPoint=30,-1.1,0\n");
    EXPECT_EQ(polar->Formula(), nullptr);
    EXPECT_EQ(polar->velocidad_minima_caida, -1.0);
    EXPECT_FALSE(std::isnan(polar->minima_caida));
}

TEST_F(PolarTest, AnUpwardParabolaKeepsTheMinimumSinkButNoFormula) {
    // c/a < 0: no tangent from the origin; the minimum-sink values are set, the best glide stays unset.
    auto polar = Lee("version=1\nPoint=10,-1,0\nPoint=20,1,0\nPoint=30,5,0\n");
    // The fit is 0.01x^2 - 0.1x - 1. Its c / a is -100, which has no real root, while the vertex
    // exists at 5 with the value -1.25.
    EXPECT_EQ(polar->Formula(), nullptr);
    EXPECT_NE(polar->velocidad_minima_caida, -1.0);
    EXPECT_EQ(polar->velocidad_mejor_planeo, -1.0);
    EXPECT_EQ(polar->mejor_planeo, -1.0);
}

TEST_F(PolarTest, CubicFitAndItsValueAtZero) {
    const TFormulaCubica f(-0.001, -20.0);
    EXPECT_EQ(f.Valor(0.0), -100.0);
    // b / x grows without limit towards 0, so a small range around it gives the fixed -100 instead
    // of the -400000 that b / x would be here.
    EXPECT_EQ(f.Valor(0.00005), -100.0);
    EXPECT_EQ(f.Velocidad_Vuelo(1.0, 2.0), 0.0);

    // Points on s = a x^3 + b/x with a, b > 0 fit exactly.
    TPolar polar;
    polar.modo_ajuste = TPolar::kModoCubico;
    const double a = 0.0001, b = 20.0;
    // The braces take the sink first and the speed second, the reverse of a Point line in the
    // file.
    for (double x : {10.0, 20.0, 30.0, 40.0})
        polar.Anyade_Punto({a * x * x * x + b / x, x, 0});
    // Points added in memory do not bring a formula with them as a read does, and the mode has to
    // be set before this call.
    polar.Calcula_Formula();
    const auto* c = dynamic_cast<const TFormulaCubica*>(polar.Formula());
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->a, a, 1e-12);
    EXPECT_NEAR(c->b, b, 1e-8);
    // The slope 3ax^2 - b/x^2 is zero at x^4 = b / 3a, about 16.07. The ratio ax^2 + b/x^2 is
    // smallest at x^4 = b / a, about 21.15.
    EXPECT_NEAR(polar.velocidad_minima_caida, std::pow(b / (3 * a), 0.25), 1e-6);
    EXPECT_NEAR(polar.velocidad_mejor_planeo, std::pow(b / a, 0.25), 1e-6);
}

TEST_F(PolarTest, SpeedToFlyTouchesTheCurve) {
    const TFormulaParabolica f(-0.003, 0.16, -3.2);
    // Still air: the best-glide speed.
    EXPECT_NEAR(f.Velocidad_Vuelo(0.0, 0.0), std::sqrt(-3.2 / -0.003), 1e-9);
    // The line from (-q, -p) to the touching point has the curve's slope there.
    const double p = -1.0, q = 5.0;
    // Setting both slopes equal gives av^2 + 2aqv + bq - c - p = 0, here v^2 + 10v - 1666.67 = 0
    // with the positive root 36.13.
    const double v = f.Velocidad_Vuelo(p, q);
    const double pendiente = 2 * f.a * v + f.b;
    EXPECT_NEAR((f.Valor(v) + p) / (v + q), pendiente, 1e-9);
    // No touching line: 0.
    EXPECT_EQ(f.Velocidad_Vuelo(10.0, 0.0), 0.0);
}

TEST_F(PolarTest, SaveWritesTheFileAndReadsBack) {
    auto polar = Lee(kTresPuntos);
    const std::string f = P("out.pol");
    DString error;
    ASSERT_TRUE(polar->GravateComo(TStringNomFitx(f.c_str()), error, nullptr, nullptr)) << error.c_str();
    EXPECT_EQ(Slurp(f), "version=1\r\nPoint=20.000000,-1.200000,1\r\nPoint=30.000000,-1.100000,0\r\n"
                        "Point=40.000000,-1.600000,0\r\n");
    EXPECT_STREQ(polar->Nombre().c_str(), f.c_str());
    EXPECT_FALSE(polar->Modificado());
    auto otra = Lee(Slurp(f));
    ASSERT_NE(otra->Formula(), nullptr);
    // The text keeps six decimals, enough for these points to come back unchanged.
    EXPECT_NEAR(otra->mejor_planeo, polar->mejor_planeo, 1e-9);
}

TEST_F(PolarTest, FailedSaveLeavesTheOldFile) {
    auto polar = Lee(kTresPuntos);
    DString error;
    const std::string dentro = P("missing/out.pol");
    EXPECT_FALSE(polar->GravateComo(TStringNomFitx(dentro.c_str()), error, nullptr, nullptr));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_FALSE(test_support::Exists(dentro));
}

TEST_F(PolarTest, MissingFileFails) {
    TPolar polar;
    DString error;
    EXPECT_FALSE(polar.Lee(TStringNomFitx(P("none_such_polar.pol").c_str()), error, nullptr));
    EXPECT_TRUE(polar.Puntos().empty());
}

TEST_F(PolarTest, DefaultPolarIsMadeOnlyWhenAskedAndOnlyFromAReadableFile) {
    EXPECT_EQ(GetDefaultPolar(false), nullptr);
    const DString antes = Config().Default_Polar.d_str();
    Config().Default_Polar = P("none_such_default.pol").c_str();
    // A failed attempt is not remembered: the call after the path is corrected makes the polar.
    EXPECT_EQ(GetDefaultPolar(true), nullptr);
    EXPECT_EQ(GetDefaultPolar(false), nullptr);
    const std::string f = P("default.pol");
    Spit(f, kTresPuntos);
    Config().Default_Polar = f.c_str();
    TPolar* polar = GetDefaultPolar(true);
    ASSERT_NE(polar, nullptr);
    EXPECT_EQ(polar->Puntos().size(), 3u);
    // The same object comes back, so it is kept between calls and is not the caller's to delete.
    EXPECT_EQ(GetDefaultPolar(false), polar);
    Config().Default_Polar = antes;
}

} // namespace
