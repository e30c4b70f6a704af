// The installation a facade test's child runs the engine from: a program folder with the build's data files
// linked in and a data root whose settings keep the engine off the network; the whole start as the
// program runs it; and a child that runs a test's body on an engine started so.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/dstring.h"
#include "base/known_folders.h"
#include "child_process.h"
#include "facade/engine_interface.h"
#include "platform/ui_message_queue.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"

namespace facade_test {

struct Instalacion {
    Instalacion() {
        namespace fs = std::filesystem;
        programa = carpeta.MakeFolder("program");
        datos = carpeta.MakeFolder("home");
        for (const auto& e : fs::directory_iterator(ORVAN_DATA_DIR))
            fs::create_symlink(e.path(), fs::path(programa) / e.path().filename());
        test_support::Spit(datos + "/gps.ini", "[General]\r\nnum_idioma=-1\r\nUse_Internet_At_Start=0\r\n");
    }
    // In the child: the engine finds its files here.
    void Usa() const {
        ::setenv("ORVAN_DATA_DIR", programa.c_str(), 1);
        ::setenv("ORVAN_HOME", datos.c_str(), 1);
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/OrvanDuvari").c_str());
        TCarpetasConocidas::Set_this_Path_de_AppData(datos.c_str());
    }
    test_support::TempFolder carpeta;
    std::string programa, datos;
};

// The whole start as the program runs it; false at the first stage that fails.
inline bool Arranca(TOrvandalEngineInterface& motor, DString& error) {
    motor.Inicializa0();
    motor.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, nullptr);
    return motor.Inicializa(error) && motor.Inicializa2(error);
}

// In a child of its own, on the installation: the engine started as the program starts it, the body, then the
// engine's end. A start that fails fails the test and the body does not run.
inline void EnHijoConMotor(const Instalacion& inst, const std::function<void(TOrvandalEngineInterface&)>& cuerpo) {
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        DString error;
        ASSERT_TRUE(Arranca(*motor, error)) << error.c_str();
        cuerpo(*motor);
        motor->Close();
        delete motor;
    });
}

// Opens the Monaco vector map of the test data into the started engine's data set.
inline bool AbreMapaMonaco(TOrvandalEngineInterface& motor) {
    VectorS<DString> ficheros;
    const DString mapa((std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf").c_str());
    ficheros.Inserta(&mapa);
    return motor.Abre_Archivos(ficheros, nullptr, 0);
}

} // namespace facade_test
