// The one application object of a test process: made on first use, after the application-data folder is set
// to the process's temporary "home", and never deleted (pages and hooks may still point at it at exit).
#pragma once

#include "base/known_folders.h"
#include "test_support/temp_folder.h"

namespace app_test {

template <class A> A& AplicacionDeProceso() {
    static A* app = [] {
        TCarpetasConocidas::Set_this_Path_de_AppData(test_support::ProcessTempFolder().MakeFolder("home").c_str());
        return new A();
    }();
    return *app;
}

} // namespace app_test
