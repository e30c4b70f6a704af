// The program's window engine (see app_window.h).
#include "app/application/app_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/application/sarvik_app.h"
#include "app/platform/ui_services.h"
#include "app/platform/ui_window.h"
#include "base/program_log.h"
#include "model/interfaces/system_numbers.h"
#include "platform/instance_socket.h"
#include "platform/ui_message_queue.h"

namespace {

int64_t g_entrada = 0;

// The short notice of files a second start handed over: the look and time of the map page's short messages,
// the files' names after the text.
constexpr const char* kTextoFicherosRecibidos = "Handed over by a second start: ";
constexpr int kSegundosAvisoCorto = 2;

void AvisaFicherosRecibidos(TSarvikApp& app, const std::vector<std::string>& ficheros) {
    if (ficheros.empty()) return;
    std::string texto = kTextoFicherosRecibidos;
    for (size_t i = 0; i < ficheros.size(); ++i) {
        const std::string& f = ficheros[i];
        const size_t barra = f.find_last_of('/');
        texto += (i > 0 ? ", " : "") + (barra == std::string::npos ? f : f.substr(barra + 1));
    }
    const DString titulo = app.engine ? app.engine->TranslateText(DString("{E1}")) : DString("{E1}");
    app.ShowMessageBox(texto.c_str(), titulo.c_str(), CAJA_EMPUJADA, kSegundosAvisoCorto, nullptr);
}

} // namespace

void TSarvikEngineWindow::SetTiempoEntrada(int64_t ms) {
    g_entrada = ms;
}

TSarvikEngineWindow::TSarvikEngineWindow(TSarvikApp& app, void* instance, const char* className, const char* title,
                                         int windowStatus, float scaleOverride, int forcedWidth, int forcedHeight,
                                         int forcedX, int forcedY, int hardwareKeyboardMode, const char* windowBounds,
                                         const char* splashImage)
    : TPDAUIEngineWinCE(instance, className, title, windowStatus, 0, scaleOverride, forcedWidth, forcedHeight, forcedX,
                        forcedY, hardwareKeyboardMode, windowBounds, splashImage),
      app(app) {
    orvan_app_platform::AttachMessageQueue(window, &orvan_platform::ColaVentanaPrincipal());
}

TSarvikEngineWindow::~TSarvikEngineWindow() {
    orvan_app_platform::AttachMessageQueue(window, nullptr);
}

void TSarvikEngineWindow::LogFotograma(const char* linea) {
    const int64_t ahora = orvan_app_platform::MonotonicMilliseconds();
    char texto[160];
    std::snprintf(texto, sizeof texto, "%s %lld ms %lld", linea, static_cast<long long>(ahora - g_entrada),
                  static_cast<long long>(orvan_app_platform::WallClockMilliseconds()));
    RegistraComun(texto, true);
    std::fprintf(stderr, "%s\n", texto);
}

int64_t TSarvikEngineWindow::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
    using namespace orvan_app_platform;
    switch (message) {
    case orvan_platform::kMensajeLinea: {
        // The record lives until the next message is taken: copy it before anything else runs.
        const auto* record = reinterpret_cast<const std::string*>(lParam);
        const std::string line = record ? *record : std::string();
        const TLineaComandos tokens(line);
        if (tokens.demasiado_larga) {
            RegistraComun("Forwarded command line refused: too long", true);
            return 0;
        }
        // The notice comes first: opening may stop at a message of its own (a file that is gone).
        const std::vector<std::string> ficheros = tokens.Ficheros();
        AvisaFicherosRecibidos(app, ficheros);
        app.OpenFiles(ficheros, false);
        return 0;
    }
    case orvan_platform::kMensajeApi: {
        // Another program of the same user (the socket checked the sender): code and channel in wParam,
        // the message's text in the record, which lives until the next message is taken.
        const auto* record = reinterpret_cast<const std::string*>(lParam);
        const std::string text = record ? *record : std::string();
        if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor())
            visor->Ejec_Orvandal_API(uint32_t(wParam), uint32_t(wParam >> 32), text.c_str());
        return 0;
    }
    case orvan_platform::kMensajeAlFrente:
        if (window) ShowUiWindow(window, true);
        return TPDAUIEngineWinCE::WindowProc(kWmActivate, kActivateActive, 0);
    case kWmPosTiempoReal: {
        // A live position: the engine's viewer takes its real-time step, then the map page hears whether the
        // view changed. As long as no root page hosts a map page, or while the window ends, it is dropped.
        bool viewChanged = false;
        if (!shutingDown && pages.Count() > 0 && app.mapPage &&
            app.EngineMessage(message, wParam, lParam, viewChanged) && viewChanged)
            app.NotifyViewChanged();
        return 0;
    }
    case kWmSdChanged:
        // The engine forgets its file lists first; the root page then hears of it as "WM_SD_CHANGED".
        // The watch posts 1 when a card came and 0 when one went; the engine is told whether one went.
        app.engineInterface.SD_Changed(wParam == 0);
        break;
    default:
        break;
    }
    const bool pintura = message == kWmPaint && window && IsUiWindowInvalid(window) && pages.Count() > 0;
    const int64_t r = TPDAUIEngineWinCE::WindowProc(message, wParam, lParam);
    if (pintura) {
        if (!primerFotograma) {
            primerFotograma = true;
            LogFotograma(kLineaPrimerFotograma);
        }
        if (!primerFotogramaRaiz && app.rootPage && TopPage() == app.rootPage) {
            primerFotogramaRaiz = true;
            LogFotograma(kLineaPrimerFotogramaRaiz);
            // The root page is up: the viewer's second start-up stage starts the start-up thread.
            if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->Carga_AutoOpen2();
        }
    }
    return r;
}
