// The engine interface's start-up: the format plug-ins of the program folder are loaded, and those that
// cannot be are named in one error box while the others serve.
#include "facade/engine_interface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/known_folders.h"
#include "child_process.h"
#include "base/program_language.h"
#include "maps/map_plugins.h"
#include "model/interfaces/shell_services.h"
#include "platform/system_services.h"
#include "test_support/temp_folder.h"

namespace {

struct Caja {
    int veces = 0;
    std::u16string texto;
    std::u16string titulo;
    uint32_t tipo = 0;
};
Caja g_caja;

int CajaSistema(void*, const std::u16string& texto, const std::u16string& titulo, uint32_t tipo) {
    ++g_caja.veces;
    g_caja.texto = texto;
    g_caja.titulo = titulo;
    g_caja.tipo = tipo;
    return RESPUESTA_OK;
}

std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end()); // ASCII only
}

// The scan looks in the folder of the running program (this test's executable): the test libraries are
// put there for each test and taken away after it.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta = TCarpetasConocidas::Busca_Path_Exe().c_str();
        ASSERT_FALSE(carpeta.empty());
        Quita();
        g_caja = Caja();
        orvan_platform::SetMessageBoxHandler(&CajaSistema);
    }
    void TearDown() override {
        orvan_platform::SetMessageBoxHandler(nullptr);
        TListaMapasPlugIn::Inst().DescargaTodos();
        Quita();
    }
    void PlugIns();
    std::string P(const char* nombre) const { return carpeta + "/" + nombre; }
    void Quita() const {
        for (const char* n : {kBueno, kRoto, kOtro})
            std::remove(P(n).c_str());
    }

    static constexpr const char* kBueno = "OrvanPlugIn_TestCallback.so";
    static constexpr const char* kRoto = "OrvanPlugIn_Broken.so";
    static constexpr const char* kOtro = "Other_TestCallback.so";
    std::string carpeta;
};

// One test case: ctest runs the cases of an executable side by side, and they would share the folder.
TEST_F(StartUp, PlugInsOfTheProgramFolderServeAndBrokenOnesAreNamed) {
    // The interface's end deletes engine singletons: the interface lives in a child process.
    facade_test::EnHijo([&] { PlugIns(); });
}

void StartUp::PlugIns() {
    TListaMapasPlugIn::Inst().DescargaTodos();
    ASSERT_FALSE(TListaMapasPlugIn::Inst().AceptaFichero(TStringNomFitx("/x/a.twp")));
    test_support::Spit(P(kBueno), test_support::Slurp(ORVAN_WPT_PLUGIN_CALLBACK));
    // A library without the plug-ins' name: left alone.
    test_support::Spit(P(kOtro), test_support::Slurp(ORVAN_WPT_PLUGIN_CALLBACK));
    auto* motor_ptr = new TOrvandalEngineInterface;
    TOrvandalEngineInterface& motor = *motor_ptr;
    motor.InitPlugIns();
    EXPECT_TRUE(TListaMapasPlugIn::Inst().AceptaFichero(TStringNomFitx("/x/a.twp")));
    EXPECT_EQ(TListaMapasPlugIn::Inst().NumFormatos(), 1);
    EXPECT_EQ(TListaMapasPlugIn::Inst().EstadoCarga(), TListaMapasPlugIn::kCargados);
    EXPECT_EQ(g_caja.veces, 0) << "nothing to tell";

    // Started again with a file that is no library beside it: the good one still serves, loaded once,
    // and the broken one is named in one error box with the program's name as title.
    test_support::Spit(P(kRoto), "not a library");
    motor.InitPlugIns();
    EXPECT_TRUE(TListaMapasPlugIn::Inst().AceptaFichero(TStringNomFitx("/x/a.twp")));
    EXPECT_EQ(TListaMapasPlugIn::Inst().NumFormatos(), 1);
    ASSERT_EQ(g_caja.veces, 1);
    EXPECT_NE(g_caja.texto.find(U16(kRoto)), std::u16string::npos);
    EXPECT_EQ(g_caja.texto.find(U16(kBueno)), std::u16string::npos);
    EXPECT_EQ(g_caja.titulo, U16(IdiomaGPS().gps[kTextoTituloMensajes].c_str()));
    EXPECT_EQ(g_caja.tipo, MENSAJE_ERROR);
    delete motor_ptr;
}

} // namespace
