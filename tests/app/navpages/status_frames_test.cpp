// Golden frames of the status family's pages in the program's own skin and English texts, with fixed values: both
// status pages and the satellites page for a fixed satellite set at 800 x 480, the trip computer at 480 x 272. The PNGs
// are in tests/data/raster (status_*.png); ORVAN_REGEN_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include "app/navpages/satellites_page.h"
#include "app/navpages/status_pages.h"
#include "app/navpages/trip_pages.h"
#include "base/program_language.h"
#include "test_support/golden_image.h"
#include "test_support/receiver_link.h"
#include "tests/app/navpages/status_fixture.h"

namespace {

using statustest::Frases;

class StatusFrames : public statustest::StatusPages {
protected:
    void SetUp() override {
        StatusPages::SetUp();
        DString error;
        ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
        // English texts, translated as the program does.
        ASSERT_TRUE(test_support::CargaIdiomaGPS());
        engine->translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
            IdiomaGPS().Sustituye_Id_Idioma(text);
        };
        SetTextosPosicion(&Posicion);
        Field(98, 72);
        Field(363, 83);
        Field(330, 5);
        Field(41, 66, "66");
        Field(366, 0, "08:14:16");
        Field(349, 0, "26/05/2014");
        Volume() = 40;
        Brightness() = 80;
        Config().GravarTrack_MovingMap = 1;
    }
    void TearDown() override {
        engine->translateTextHook = nullptr;
        SetTextosPosicion(nullptr);
        StatusPages::TearDown();
    }
    static bool Posicion(TSarvikApp&, DString& n1, DString& v1, DString& n2, DString& v2) {
        n1 = "Lat";
        v1 = "43.73850";
        n2 = "Lon";
        v2 = "7.42460";
        return true;
    }
    void Frame(TPDAUIEngineElementPage* page, int w, int h, const char* golden) {
        widgettest::Canvas canvas(w, h);
        page->Relayout();
        page->Paint(canvas.device.dc, 0, 0);
        goldenimage::CompruebaDorada(golden, canvas.device);
    }
};

TEST_F(StatusFrames, ClassicStatusPage) {
    Frame(Show(new TPageStatus(maptest::App())), 800, 480, "status_page");
}

TEST_F(StatusFrames, NewStyleStatusPage) {
    Frame(Show(new TPageStatus3(maptest::App())), 800, 480, "status_page3");
}

TEST_F(StatusFrames, SatellitesPageWithAFixedSky) {
    Field(49, 0,
          Frases({{3, 27, 59, 14, true},
                  {7, 59, 81, 24, false},
                  {8, 88, 68, 0, false},
                  {13, 15, 129, 23, true},
                  {19, 24, 73, 16, true},
                  {27, 19, 40, 23, true},
                  {40, 30, 200, 35, false},
                  {87, 19, 15, 17, true},
                  {88, 24, 68, 23, true}},
                 2.4)
              .c_str());
    Frame(Show(new TPageSatellites(maptest::App())), 800, 480, "status_satellites");
}

// A receiver of five systems as it sends them (one GSV group and one GSA per system): the plot and the bars
// show every system, each in its own number range, GPS, GLONASS, SBAS and QZSS in their colours and
// Galileo (301-336) and BeiDou (401-463) as the satellites of no kind.
TEST_F(StatusFrames, SatellitesPageOfAMultiSystemReceiver) {
    const auto frase = [](const std::string& cuerpo) { return "$" + cuerpo + "*00\r\n"; };
    const std::string texto =
        frase("GPGSV,2,1,06,03,27,059,44,07,59,081,24,13,15,129,33,19,24,073,36,1") +
        frase("GPGSV,2,2,06,27,70,300,43,40,30,200,35,1") +
        frase("GLGSV,1,1,03,05,40,120,30,15,62,349,26,16,20,296,25,1") +
        frase("GAGSV,1,1,03,04,50,020,38,11,35,230,41,19,10,160,20,7") +
        frase("GBGSV,1,1,02,06,45,330,34,201,66,100,40,1") + frase("QZGSV,1,1,01,02,75,180,44,1") +
        frase("GNGSA,A,3,03,13,19,27,,,,,,,,,1.4,0.8,1.1,1") + frase("GNGSA,A,3,69,79,,,,,,,,,,,1.4,0.8,1.1,2") +
        frase("GNGSA,A,3,04,11,,,,,,,,,,,1.4,0.8,1.1,3") + frase("GNGSA,A,3,201,,,,,,,,,,,,1.4,0.8,1.1,4") +
        frase("GNGSA,A,3,02,,,,,,,,,,,,1.4,0.8,1.1,5");
    Field(49, 0, texto.c_str());
    auto* page = Show(new TPageSatellites(maptest::App()));
    ASSERT_EQ(page->plotted.size(), 15u);
    Frame(page, 800, 480, "status_satellites_multi");
}

TEST_F(StatusFrames, TripComputerAtQuarterScreen) {
    engine->OnResize(0, 0, 480, 272);
    Field(65, 0, "1:12:05");
    Field(346, 0, "42.7");
    Field(124, 0, "35.3");
    Field(83, 0, "58.9");
    Field(306, 0, "108");
    Field(326, 0, "09:26");
    Frame(Show(new TPageTriplog3(maptest::App())), 480, 272, "status_triplog");
}

} // namespace
