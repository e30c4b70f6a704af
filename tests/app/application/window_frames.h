// Golden frames of pages drawn by the program's window engine over SDL's offscreen driver: the engine at a
// screen size with the installed default skin, English texts translated as the program does and page
// transitions off; a frame saved and compared with its golden; the pages above the root closed again.
// Used inside EnHijo (the engine starts once per process); call the void helpers through
// ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/sarvik_app.h"
#include "base/program_language.h"
#include "tests/app/application/program_fixture.h"
#include "test_support/golden_image.h"

namespace app_test {

using Captura = goldenimage::Marco565;

// A screen size of a parameterised frame suite; its name ends the golden's name.
struct Tamanyo {
    const char* nombre;
    int w, h;
};

inline std::string NombreTamanyo(const ::testing::TestParamInfo<Tamanyo>& info) {
    return info.param.nombre;
}

inline void AbreMotorVentana(TSarvikApp& app, const Instalacion& inst, int w, int h) {
    app.engine = new TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, w, h, -1, -1, 2, "", "");
    app.engine->OnResize(0, 0, w, h);
    app.engine->skinsPath = (inst.programa + "/symbols/skins").c_str();
    app.engine->application = &app;
    DString error;
    ASSERT_TRUE(app.engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
    app.engine->skin.screenPageTransitionsEnabled = 0;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    app.engine->hookContext = &app;
    app.engine->translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
        IdiomaGPS().Sustituye_Id_Idioma(text);
    };
}

// The screen as it stands, read back from a PNG of the test's folder.
inline void CapturaPantalla(TSarvikApp& app, const Instalacion& inst, Captura& captura) {
    const std::string png = inst.carpeta.Path("frame.png");
    ASSERT_TRUE(app.engine->SaveScreenshot(png.c_str(), 0));
    ASSERT_TRUE(goldenimage::LeePNG(png, captura.w, captura.h, captura.px));
}

inline void CompruebaFrame(TSarvikApp& app, const Instalacion& inst, const std::string& dorada) {
    Captura captura;
    ASSERT_NO_FATAL_FAILURE(CapturaPantalla(app, inst, captura)) << dorada;
    goldenimage::CompruebaDorada(dorada, captura);
}

// Closes the pages above the root; stops at a page that will not close.
inline void CierraHastaRaiz(TSarvikApp& app) {
    while (app.engine->pages.Count() > 1) {
        TPDAUIEngineElementPage* top = app.engine->TopPage();
        top->Close(0);
        app.engine->CloseMarkedPages(false);
        if (app.engine->TopPage() == top) break;
    }
}

// A root page "pageMain", kept, shown as the application's root.
inline TPDAUIEngineElementPage* MuestraRaiz(TSarvikApp& app) {
    auto* root = new TPDAUIEngineElementPage("pageMain");
    root->keep = 1;
    app.rootPage = root;
    app.engine->ShowPage(root, nullptr, false);
    return root;
}

// Takes the root page of MuestraRaiz off the stack and deletes it.
inline void QuitaRaiz(TSarvikApp& app, TPDAUIEngineElementPage* root) {
    app.engine->pages.Elimina_Ptr(root);
    app.rootPage = nullptr;
    delete root;
}

// A page a frame suite opens over the root page, and the name its golden takes.
struct CasoFrame {
    std::string nombre;
    std::function<void()> abre;
};

// Opens each case over the root page, compares the screen with the golden prefix + name + "_" + the size's
// name, and closes the pages above the root again.
inline void CompruebaCasos(TSarvikApp& app, const Instalacion& inst, const std::vector<CasoFrame>& casos,
                           const std::string& prefijo, const Tamanyo& t) {
    for (const CasoFrame& c : casos) {
        c.abre();
        ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
        ASSERT_NO_FATAL_FAILURE(CompruebaFrame(app, inst, prefijo + c.nombre + "_" + t.nombre));
        CierraHastaRaiz(app);
    }
}

} // namespace app_test
