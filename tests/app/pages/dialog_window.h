// How the frame tests of the dialog pages start: in a child process (the engine starts once per process), the
// installation in use, the element makers and the dialog pages registered, and the application over the
// program's window engine at the size asked; then the test's body with them.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/pages_registration.h"
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace app_test {

// The two screens the dialog pages' frames are drawn at.
inline const Tamanyo kPantallasDialogo[] = {{"480x272", 480, 272}, {"800x480", 800, 480}};

inline void EnVentanaDeDialogos(int w, int h, const std::function<void(TSarvikApp&, const Instalacion&)>& cuerpo) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(AbreMotorVentana(app, inst, w, h));
        cuerpo(app, inst);
    });
}

} // namespace app_test
