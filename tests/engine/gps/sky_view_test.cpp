// The satellites in view: the GSV and GSA sentences and the program's own satellite list read into the
// list and fix state, against the satellites an independent decoder reports for real receivers' logs, and
// the panels drawn (golden images).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "graphics/color.h"
#include "gps/sky_view.h"
#include "test_support/golden_image.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/receiver_link.h"

namespace {

// Wraps a sentence body as a receiver sends it: the "$", the body, then the checksum, which is the
// XOR of the characters between "$" and "*" written as two upper-case hex digits, and CR LF. The
// body must therefore be given without "$" or "*".
std::string FraseSky(const std::string& cuerpo) {
    int x = 0;
    for (const char c : cuerpo)
        x ^= static_cast<unsigned char>(c);
    // Six bytes are used: the star, two digits, CR, LF and the terminating zero. The XOR of bytes
    // cannot exceed 255, so two digits are enough.
    char cs[8];
    std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
    return "$" + cuerpo + cs;
}

// Mode 3 is a 3D fix. The twelve satellite slots hold 04, 12 and ten empty ones, and must stay
// twelve, because PDOP 2.5, HDOP 1.3 and VDOP 2.1 are found by their position after them.
const std::string kGSA3 = FraseSky("GPGSA,A,3,04,12,,,,,,,,,,,2.5,1.3,2.1");
// Groups of number, elevation, azimuth and signal. The header announces two sentences and five
// satellites; 07 ends with an empty signal field.
const std::string kGSV1 = FraseSky("GPGSV,2,1,05,04,40,083,46,12,67,300,30,19,10,200,55,07,05,020,");
// Holds the odd cases of the pair: 120 has a number above the GPS range, 04 comes again with
// signal 40 instead of 46, and 33 stops after its elevation.
const std::string kGSV2 = FraseSky("GPGSV,2,2,05,120,20,100,12,04,40,083,40,33,15");

TEST(SkyView, NotReceivingEmptiesTheList) {
    TMapaSatelites m;
    // The third argument is the receiving state. The sentences are good ones, so only that false
    // can empty the list.
    m.Lee_Satelites(DString((kGSA3 + kGSV1 + kGSV2).c_str()), true, false, 0.0f);
    EXPECT_EQ(m.Satelites().Count(), 0);
    EXPECT_FALSE(m.Recibiendo());
}

// The first seconds after connecting, or a receiver that sends GSV rarely: one GSV and one GSA, or a GSA
// alone, still give the satellites and the fix state.
TEST(SkyView, FewSentencesStillGiveTheSkyAndTheFixState) {
    TMapaSatelites m;
    // Only the first of the two announced GSV sentences is given; its four satellites must not
    // wait for the second.
    m.Lee_Satelites(DString((kGSA3 + kGSV1).c_str()), false, true, 0.0f);
    ASSERT_EQ(m.Satelites().Count(), 4);
    EXPECT_TRUE(m.Satelites()[0]->usado); // 04
    EXPECT_TRUE(m.FixValido());
    EXPECT_TRUE(m.Fix3D());
    EXPECT_DOUBLE_EQ(m.pdop, 2.5);
    // The same object is read again: a GSA without GSV replaces the earlier four satellites with
    // none, yet its mode 2 still gives a valid fix that is not 3D.
    m.Lee_Satelites(DString(FraseSky("GPGSA,A,2,04,,,,,,,,,,,,3.1,1.9,2.5").c_str()), false, true, 0.0f);
    EXPECT_EQ(m.Satelites().Count(), 0);
    EXPECT_TRUE(m.FixValido());
    EXPECT_FALSE(m.Fix3D());
    EXPECT_DOUBLE_EQ(m.hdop, 1.9);
}

// A receiver of several systems: every talker's satellites are read, each system's numbers in a range of
// its own (Galileo 5 and BeiDou 5 are not GPS 5), and the satellites used are marked in their own system,
// told by the GSA's talker or by the system id NMEA 4.10 adds.
TEST(SkyView, EverySystemOfAMultiSystemReceiverIsShownApart) {
    // The numbers move as follows: GLONASS 05 becomes 64 + 5 = 69 while 73 stays, QZSS 02 becomes
    // 192 + 2 = 194, Galileo 05 becomes 305, and BeiDou 05 becomes 405. BeiDou 201 already carries
    // an offset of 200, so it becomes 401. BD is read as BeiDou like GB, and the unknown talker XX
    // adds nothing. The extra last field of most GSV sentences must not be taken for another
    // satellite.
    const std::string texto =
        FraseSky("GPGSV,1,1,03,05,40,083,46,12,67,300,30,40,30,200,35,1") +
        FraseSky("GLGSV,1,1,02,05,10,020,20,73,47,322,36,1") + FraseSky("GAGSV,1,1,02,05,20,100,40,11,50,150,41,7") +
        FraseSky("GBGSV,1,1,02,05,60,010,42,201,30,250,33,1") + FraseSky("GQGSV,1,1,01,02,70,180,44,1") +
        FraseSky("BDGSV,1,1,01,19,15,045,25") + FraseSky("XXGSV,1,1,01,09,15,045,25") +
        FraseSky("GNGSA,A,3,05,12,,,,,,,,,,,1.8,0.9,1.5,1") + FraseSky("GNGSA,A,3,73,,,,,,,,,,,,1.8,0.9,1.5,2") +
        FraseSky("GNGSA,A,3,05,,,,,,,,,,,,1.8,0.9,1.5,3") + FraseSky("GBGSA,A,3,201,,,,,,,,,,,,1.8,0.9,1.5") +
        FraseSky("QZGSA,A,3,02,,,,,,,,,,,,1.8,0.9,1.5");
    TMapaSatelites m;
    // The GN sentences name their system only in the last field: 1 GPS, 2 GLONASS, 3 Galileo. So
    // 05 is marked used as GPS 5 and as 305, but not as 69 or 405. The GB and QZ sentences have no
    // such field and go by their talker.
    m.Lee_Satelites(DString(texto.c_str()), true, true, 0.0f);
    struct Esperado {
        int numero;
        float elevacion;
        bool usado;
        ETipoSatelite tipo;
    } esperados[] = {
        {5, 40, true, kSateliteGPS},         {12, 67, true, kSateliteGPS},        {40, 30, false, kSateliteSBAS},
        {69, 10, false, kSateliteGlonass},   {73, 47, true, kSateliteGlonass},    {194, 70, true, kSateliteQZSS},
        {305, 20, true, kSateliteSinClase},  {311, 50, false, kSateliteSinClase}, {401, 30, true, kSateliteSinClase},
        {405, 60, false, kSateliteSinClase}, {419, 15, false, kSateliteSinClase}};
    // Stops the test on a different count, since the loop indexes the expected table by the list's
    // position. The table is in ascending number, so the order is checked too.
    ASSERT_EQ(m.Satelites().Count(), int(std::size(esperados)));
    for (int i = 0; i < m.Satelites().Count(); ++i) {
        const TInfoSatelite& s = *m.Satelites()[i];
        const Esperado& e = esperados[i];
        EXPECT_EQ(s.numero, e.numero) << i;
        EXPECT_FLOAT_EQ(s.elevacion, e.elevacion) << e.numero;
        EXPECT_EQ(s.usado, e.usado) << e.numero;
        EXPECT_EQ(s.GetTipoSatelite(), e.tipo) << e.numero;
    }
    EXPECT_TRUE(m.Fix3D());
}

TEST(SkyView, GroupsSignalsDuplicatesAndTheFixState) {
    TMapaSatelites m;
    // The GSA comes after the GSV sentences here and before them in other tests; the used marks
    // must not depend on that order. Signals are doubled and capped at 100: 46 gives 92, 12 gives
    // 24, and 55 would give 110 but stays at 100. The 92 also shows that the first 04 was kept, as
    // the second would give 80.
    m.Lee_Satelites(DString((kGSV1 + kGSV2 + kGSA3).c_str()), false, true, 0.0f);
    // 04 twice (kept once, the first), 07 with an empty signal, 33 whose group lacks its signal.
    struct Esperado {
        int numero;
        float elevacion, azimut, senyal;
        bool usado;
        ETipoSatelite tipo;
    } esperados[] = {{4, 40, 83, 92, true, kSateliteGPS},
                     {7, 5, 20, 0, false, kSateliteGPS},
                     {12, 67, 300, 60, true, kSateliteGPS},
                     {19, 10, 200, 100, false, kSateliteGPS},
                     {120, 20, 100, 24, false, kSateliteSinClase}};
    ASSERT_EQ(m.Satelites().Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const TInfoSatelite& s = *m.Satelites()[i];
        const Esperado& e = esperados[i];
        EXPECT_EQ(s.numero, e.numero);
        EXPECT_FLOAT_EQ(s.elevacion, e.elevacion) << e.numero;
        EXPECT_FLOAT_EQ(s.azimut, e.azimut) << e.numero;
        EXPECT_FLOAT_EQ(s.senyal, e.senyal) << e.numero;
        EXPECT_EQ(s.usado, e.usado) << e.numero;
        EXPECT_EQ(s.GetTipoSatelite(), e.tipo) << e.numero;
    }
    EXPECT_TRUE(m.FixValido());
    EXPECT_TRUE(m.Fix3D());
    EXPECT_DOUBLE_EQ(m.pdop, 2.5);
    EXPECT_DOUBLE_EQ(m.hdop, 1.3);
}

TEST(SkyView, TheProgramsOwnListIsTakenAsItIs) {
    // The program's own list wins over the GSV sentence before it. Its groups have five fields:
    // number, elevation, azimuth, signal and used.
    std::string t = "$GPGSV,ignored$ZVKSIRFGSV,12,12,";
    for (int i = 1; i <= 7; ++i)
        t += std::to_string(i) + ",45,90,0.8,1,";
    // A group numbered 0 is no satellite: the count stays at seven although the header says
    // twelve.
    t += "0,1,2,3,1,";
    TMapaSatelites m;
    m.Lee_Satelites(DString(t.c_str()), true, true, 1.7f);
    ASSERT_EQ(m.Satelites().Count(), 7);
    // The signal stays 0.8, without the doubling applied to GSV signals.
    EXPECT_FLOAT_EQ(m.Satelites()[0]->senyal, 0.8f);
    EXPECT_TRUE(m.Satelites()[6]->usado);
    // This list carries no dilution values, so the last argument of the read serves as both PDOP
    // and HDOP.
    EXPECT_FLOAT_EQ(float(m.pdop), 1.7f);
    EXPECT_FLOAT_EQ(float(m.hdop), 1.7f);
    // A list cut inside its header gives no satellites and also drops the seven from the previous
    // read.
    m.Lee_Satelites(DString("$ZVKSIRFGSV,1"), true, true, 1.0f);
    EXPECT_EQ(m.Satelites().Count(), 0);
}

TEST(SkyView, BadTextsGiveNoSatellitesAndNoCrash) {
    // Among these are a number too large for 64 bits, a satellite count of 2147483647 followed
    // only by empty fields, and a GSA with more fields than its slots.
    const std::vector<std::string> casos = {"$$$",
                                            "$GPGSV,1,1,99999999999999999999,x,y,z,w$GPGSA$GPGSV",
                                            std::string(10000, '$'),
                                            "$ZVKSIRFGSV,0,2147483647," + std::string(10000, ','),
                                            "$GPGSV" + std::string(10000, ',') + "$a$b",
                                            "$GPGSA,A,3" + std::string(30, ',') + "$a$b"};
    for (const std::string& c : casos) {
        TMapaSatelites m;
        m.Lee_Satelites(DString(c.c_str()), true, true, 0.0f);
        // How many satellites come out is left open; what must hold is that any one listed has a
        // positive number.
        for (int i = 0; i < m.Satelites().Count(); ++i)
            EXPECT_GT(m.Satelites()[i]->numero, 0);
    }
}

TEST(SkyView, PlotPositionsPutNorthUpAndEastRight) {
    TInfoSatelite s;
    // The centre is (100, 80) and the horizon's radius 50. The zenith falls on the centre whatever
    // the azimuth.
    s.elevacion = 90;
    EXPECT_EQ(TMapaSatelites::Posicion_Cielo(s, 100, 80, 50).x, 100);
    EXPECT_EQ(TMapaSatelites::Posicion_Cielo(s, 100, 80, 50).y, 80);
    s.elevacion = 0;
    s.azimut = 90;
    EXPECT_EQ(TMapaSatelites::Posicion_Cielo(s, 100, 80, 50).x, 150);
    EXPECT_EQ(TMapaSatelites::Posicion_Cielo(s, 100, 80, 50).y, 80);
    // North on the horizon is 80 - 50 = 30, because y grows downwards.
    s.azimut = 0;
    EXPECT_EQ(TMapaSatelites::Posicion_Cielo(s, 100, 80, 50).y, 30);
}

// A number of a JSON object line; false when the key is missing.
bool Valor(const std::string& texto, const char* clave, double& v) {
    const std::string k = std::string("\"") + clave + "\":";
    const size_t i = texto.find(k);
    if (i == std::string::npos) return false;
    // The conversion stops at the comma or brace after the number. A value that is not a number
    // reads as 0 and still returns true, so this suits numeric keys only.
    v = std::strtod(texto.c_str() + i + k.size(), nullptr);
    return true;
}

// For receivers whose satellites come as GPGSV and GPGSA, the sentences since the last SKY report read as
// the satellites of the next one.
class SkyViewLogs : public ::testing::TestWithParam<const char*> {};

TEST_P(SkyViewLogs, EachCompleteGroupEqualsThePeersSatellites) {
    std::ifstream chk(std::string(ORVAN_TEST_DATA) + "/receivers/" + GetParam() + ".chk");
    ASSERT_TRUE(chk.good());
    std::string grupo;
    int comparados = 0;
    for (std::string l; std::getline(chk, l);) {
        if (!l.empty() && l[0] == '$') {
            grupo += l + "\r\n";
            continue;
        }
        // Other reports, and SKY reports without satellites, leave the collected sentences in
        // place for the next full one.
        if (l.find("\"class\":\"SKY\"") == std::string::npos || l.find("\"satellites\"") == std::string::npos) continue;
        TMapaSatelites m;
        m.Lee_Satelites(DString(grupo.c_str()), true, true, 0.0f);
        // Cleared before the check for an empty list, so that an incomplete group does not leak
        // into the next comparison.
        grupo.clear();
        std::vector<std::string> sats;
        // Each piece runs from its PRN key to the closing brace, so a key looked up in it cannot
        // come from the next satellite.
        for (size_t i = l.find("{\"PRN\""); i != std::string::npos; i = l.find("{\"PRN\"", i + 1))
            sats.push_back(l.substr(i, l.find('}', i) - i));
        if (m.Satelites().Count() == 0) continue; // a group that was not complete
        ++comparados;
        // With equal counts, finding each of the peer's satellites below also rules out extra ones
        // of ours, as long as the peer repeats none.
        ASSERT_EQ(m.Satelites().Count(), int(sats.size())) << l;
        for (const std::string& s : sats) {
            double prn = 0, el = 0, az = 0, ss = 0;
            ASSERT_TRUE(Valor(s, "PRN", prn) && Valor(s, "el", el) && Valor(s, "az", az) && Valor(s, "ss", ss));
            const TInfoSatelite* nuestro = nullptr;
            for (int i = 0; i < m.Satelites().Count(); ++i)
                if (m.Satelites()[i]->numero == int(prn)) nuestro = m.Satelites()[i];
            ASSERT_NE(nuestro, nullptr) << s;
            EXPECT_NEAR(nuestro->elevacion, el, 1.0) << s;
            EXPECT_NEAR(nuestro->azimut, az, 1.0) << s;
            // The peer's signal is brought to our scale first: 30.4 rounds to 30 and gives 60. The
            // tolerance of 2 is one unit of the receiver's signal.
            EXPECT_NEAR(nuestro->senyal, std::min(2 * std::round(ss), 100.0), 2.0) << s;
            // Searched as text because Valor reads numbers only.
            EXPECT_EQ(nuestro->usado, s.find("\"used\":true") != std::string::npos) << s;
        }
    }
    // Empty groups are skipped above, so without this a log that never gave a satellite would
    // pass.
    EXPECT_GT(comparados, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SkyViewLogs,
                         ::testing::Values("GPSmap-76S.log", "haicom-305N.log", "bt451.log", "ublox-lea-4h.log"),
                         [](const auto& i) {
                             std::string n = i.param;
                             // Test names may hold only letters, digits and underscores:
                             // "bt451.log" becomes "bt451_log".
                             for (char& c : n)
                                 if (c == '-' || c == '.') c = '_';
                             return n;
                         });

// The panels of one list on a white surface, against golden PNGs (tests/data/raster/sky_view_*.png).
class SkyViewPaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test_support::CargaIdiomaGPS()); }
    void Compara(const rastertest::DispositivoDe<IDC>& d, const char* nombre) {
        rastertest::CompruebaDorada(nombre, d);
    }
    // GoogleTest builds a new fixture for each test, so no panel starts with another test's
    // satellites.
    TMapaSatelites mapa;
};

TEST_F(SkyViewPaint, BarsAndPlot) {
    mapa.Lee_Satelites(DString((kGSV1 + kGSV2 + kGSA3).c_str()), true, true, 0.0f);
    rastertest::DispositivoDe<IDC> barras(240, 120, TColorIG(255, 255, 255));
    mapa.Pinta_Barras_Intensidad(barras.dc, TRectIG(0, 0, 240, 120));
    Compara(barras, "sky_view_bars");
    rastertest::DispositivoDe<IDC> cielo(200, 200, TColorIG(255, 255, 255));
    // A named rectangle, because the painter changes it: the checks below expect the left edge to
    // move from 0 to 5 and the bottom from 200 to 195.
    TRectIG r(0, 0, 200, 200);
    mapa.Pinta_Cielo_Satelites(cielo.dc, r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 195);
    Compara(cielo, "sky_view_plot");
}

TEST_F(SkyViewPaint, TheValuesPanelShowsTheReceiverState) {
    // Not receiving is a state the panel must still show. No golden image is compared here; it is
    // enough that some pixel is no longer white.
    mapa.Lee_Satelites(DString(""), false, false, 0.0f);
    rastertest::DispositivoDe<IDC> d(200, 30, TColorIG(255, 255, 255));
    mapa.Pintar_Visor_Valores(d.dc, TRectIG(0, 0, 200, 30));
    // Text 60 of "MovingMap" drawn in black.
    EXPECT_GT(d.Distintos(TColorIG(255, 255, 255).Col16bits_565()), 0);
    EXPECT_NE(Texto_Idioma_Seccion("MovingMap", 60), nullptr);
}

} // namespace
