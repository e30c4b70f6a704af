// The splash page and the start-up steps it runs (see page_splash.h).
#include "app/application/page_splash.h"

#include "app/application/sarvik_app.h"
#include "app/application/splash_image.h"
#include "app/uiengine/core/engine.h"
#include "base/program_log.h"
#include "facade/program_log_gps.h"
#include "graphics/dib.h"

TPageSplash::TPageSplash(TSarvikApp& app) : TPDAUIEngineElementPage("pageSplash"), app(app) {}

TPageSplash::~TPageSplash() {
    // While the page is whole: the element base would stop a running timer when the page is half gone.
    StopTimer();
}

bool TPageSplash::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                       const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // The splash shares the about page's layout.
    const bool loaded = LoadPage(newEngine, newParent, "pageHelpAbout");
    pageName = "pagesplash";
    boxImage = BuscaElemento(*this, "boxImage");
    lblVersion = BuscaElemento(*this, "lblVersion");
    lblStatus = BuscaElemento(*this, "lblStatus");
    lblBuildNumber = BuscaElemento(*this, "lblBuildNumber");
    CargaImagenSplash(app, boxImage, splashBitmap, imageWidth, imageHeight);
    versionText = "v. ";
    versionText << app.versionText;
    buildText = "Build: ";
    buildText << GetBuildNumberDll();
    PonTexto(lblVersion, versionText);
    PonTexto(lblBuildNumber, buildText);
    timerInterval = 1;
    if (engine) engine->WakeTimer();
    return loaded;
}

void TPageSplash::SetBounds(int x, int y, int w, int h) {
    AjustaCajaSplash(*this, boxImage, imageWidth, imageHeight, w, h);
    TPDAUIEngineElementPage::SetBounds(x, y, w, h);
}

void TPageSplash::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "load") {
        StartTimer();
        return;
    }
    command.handled = 0;
}

void TPageSplash::SetStatus(const char* text) {
    statusText = text ? text : "";
    PonTexto(lblStatus, statusText);
    RequestRepaint();
}

namespace {

void LogPaso(int paso, const char* texto) {
    DString line("Start-up step ");
    line << paso << ": " << texto;
    RegistraComun(line.c_str(), true);
}

} // namespace

void TPageSplash::OnTimer(uint32_t, uint32_t) {
    if (step == TSarvikApp::kPasoIniciando) {
        // The previous tick is still starting the engine, in a nested loop: start-up cannot go on.
        step = TSarvikApp::kPasoAbortado;
        LogPaso(step, "a tick came while the engine was starting: start-up stops");
        if (engine) engine->Quit();
        Close(0);
    } else if (step == TSarvikApp::kPasoCreado) {
        step = TSarvikApp::kPasoIniciando;
        LogPaso(step, "starting the engine");
        if (!app.InitEngineInterface()) {
            Close(0);
        } else {
            step = TSarvikApp::kPasoListo;
            LogPaso(step, "the engine is up");
            if (engine) engine->WakeTimer();
        }
    } else if (step == TSarvikApp::kPasoListo) {
        step = TSarvikApp::kPasoHecho;
        LogPaso(step, "hardware settings and start-up files");
        StopTimer();
        app.ApplyHardwareSettings();
        // The viewer's first start-up stage: the files of the command line, the data folders, the last
        // workspace (or the start workspace of the data folder), then the navigate-to address of the start.
        if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) {
            const TRectIG r = engine ? engine->dc.GetClientRect() : TRectIG(0, 0, 0, 0);
            visor->Carga_AutoOpen1(app.commandLine.c_str(), r.right - r.left, r.bottom - r.top, app.autoOpen.c_str());
        }
        Close(1);
    }
    RequestRepaint();
}
