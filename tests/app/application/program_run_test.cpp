// The built program OrvanDuvari as a child process: it starts through the splash steps to its root page
// and ends in order on SIGTERM with its settings saved; a second start hands its files to the first, which
// tells it in a short notice, and ends without a window; bad skins and an overlong command line end or go on
// with a clear message, never a crash.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

using app_test::Espera;
using app_test::Instalacion;
using app_test::Programa;

// Generous: the sanitized program on a loaded machine.
constexpr int kArranqueMs = 120000;
constexpr int kFinMs = 60000;

const char* kRaiz = "Root page first frame:";

bool TieneRun(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// The lines in order, each after the one before.
void EnOrden(const std::string& log, std::initializer_list<const char*> lineas) {
    size_t desde = 0;
    for (const char* l : lineas) {
        const size_t i = log.find(l, desde);
        ASSERT_NE(i, std::string::npos) << "\"" << l << "\" missing after offset " << desde << " in:\n" << log;
        desde = i + 1;
    }
}

std::string Demo() {
    return test_support::Slurp(std::string(ORVAN_DATA_DIR) + "/demo/gps.ini");
}

TEST(ProgramRun, StartsThroughTheSplashStepsToTheRootPageAndEndsInOrderOnSigterm) {
    Instalacion inst;
    inst.Ajustes(Demo());
    Programa p(inst, {});
    ASSERT_TRUE(Espera([&] { return TieneRun(inst.Log(), kRaiz); }, kArranqueMs)) << inst.Log();
    p.Senyal(SIGTERM);
    EXPECT_EQ(p.Fin(kFinMs), 0);
    const std::string log = inst.Log();
    EnOrden(log, {"Inicializa0-fin", "Inicializa2_hWnd-1", "First frame:", "Start-up step 1:", "Inicializa1-1",
                  "Inicializa2-1", "Start-up step 2:", "Start-up step 3:", kRaiz, "End requested: ending in order"});
    // What the window decided was stored while running and is in the file after the end.
    const std::string ini = inst.Ini();
    EXPECT_TRUE(TieneRun(ini, "UIWindowsWidth=800")) << ini;
    EXPECT_TRUE(TieneRun(ini, "UIWindowsHeight=480")) << ini;
}

TEST(ProgramRun, ASecondStartHandsItsFilesToTheFirstAndEndsWithoutAWindow) {
    Instalacion inst;
    inst.Ajustes(Demo());
    Programa primero(inst, {});
    ASSERT_TRUE(Espera([&] { return TieneRun(inst.Log(), kRaiz); }, kArranqueMs)) << inst.Log();
    {
        Programa segundo(inst, {"/tracks/day one.gpx", "BACKUP.kml"});
        EXPECT_EQ(segundo.Fin(kFinMs), 0);
    }
    EXPECT_TRUE(Espera([&] { return TieneRun(inst.Log(), "OpenFiles: BACKUP.kml"); }, kFinMs)) << inst.Log();
    const std::string log = inst.Log();
    EXPECT_TRUE(TieneRun(log, "OpenFiles: /tracks/day one.gpx")) << log;
    // The running program tells in a short notice what it was handed.
    EXPECT_TRUE(
        Espera([&] { return TieneRun(inst.Log(), "Handed over by a second start: day one.gpx, BACKUP.kml"); }, kFinMs))
        << inst.Log();
    size_t ventanas = 0;
    for (size_t i = log.find("First frame:"); i != std::string::npos; i = log.find("First frame:", i + 1))
        ++ventanas;
    EXPECT_EQ(ventanas, 1u) << "the second start made a window";
    primero.Senyal(SIGTERM);
    EXPECT_EQ(primero.Fin(kFinMs), 0);
}

struct CasoSkin {
    const char* nombre;
    const char* skin_xml; // the default skin's description; null: no default skin
    const char* error;    // start of the error box's text
};

class ProgramBadSkin : public ::testing::TestWithParam<CasoSkin> {};

TEST_P(ProgramBadSkin, EndsAfterTheErrorBoxWithoutTheRootPage) {
    const CasoSkin& c = GetParam();
    Instalacion inst;
    inst.Ajustes(Demo());
    const std::string skins = inst.SkinsPropias();
    if (c.skin_xml) inst.Fichero(skins + "/default/skin.xml", c.skin_xml);
    Programa p(inst, {});
    EXPECT_EQ(p.Fin(kArranqueMs), 0);
    const std::string log = inst.Log();
    EXPECT_TRUE(TieneRun(log, std::string("Error box: ") + c.error)) << log;
    EXPECT_FALSE(TieneRun(log, kRaiz)) << log;
    EXPECT_FALSE(TieneRun(log, "Start-up step 1:")) << "the engine started with a bad skin";
}

INSTANTIATE_TEST_SUITE_P(Skins, ProgramBadSkin,
                         ::testing::Values(CasoSkin{"missing", nullptr, "Invalid Skin, unable to open '"},
                                           CasoSkin{"newer", "<skin version=\"441\"/>",
                                                    "Invalid Skin version 'default v.441', needed '440'."
                                                    "\nYou must upgrade your software."},
                                           CasoSkin{"older", "<skin version=\"439\"/>",
                                                    "Invalid Skin version 'default v.439', needed '440'."
                                                    "\nYou must update your skins."},
                                           CasoSkin{"truncated", "<skin vers", "Invalid Skin"},
                                           CasoSkin{"empty", "", "Invalid Skin"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(ProgramBadInput, AnOverlongLineAndAFolderForTheKeyFileLeaveTheProgramRunning) {
    Instalacion inst;
    inst.Ajustes(Demo());
    // A folder in the place of the user's key file.
    std::filesystem::create_directories(inst.datos + "/SvKeys.qxml");
    Programa p(inst, {"UP", std::string(100000, 'x')});
    ASSERT_TRUE(Espera([&] { return TieneRun(inst.Log(), kRaiz); }, kArranqueMs)) << inst.Log();
    p.Senyal(SIGTERM);
    EXPECT_EQ(p.Fin(kFinMs), 0);
    const std::string log = inst.Log();
    EXPECT_TRUE(TieneRun(log, "The command line was too long and is ignored")) << log;
    EXPECT_FALSE(TieneRun(log, "Key definitions not loaded")) << "the shipped key file stands in\n" << log;
}

} // namespace
