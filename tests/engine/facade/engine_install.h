// The installation a facade test's child runs the engine from: a program folder with the build's data files
// linked in and a data root whose settings keep the engine off the network; and the whole start as the
// program runs it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/dstring.h"
#include "base/known_folders.h"
#include "facade/engine_interface.h"
#include "platform/ui_message_queue.h"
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

} // namespace facade_test
