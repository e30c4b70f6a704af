// Engine work carried to the UI thread: deferred engine commands as "OrvanEngCommand:" texts, the UI
// engine's string events, data-change broadcasts to the pages, page closing asked by the engine, the zoom
// buttons (see sarvik_app.h). The queueing entries may be called from any thread; the rest is UI thread.
//
// Command text:  "OrvanEngCommand:" number [ "," argument ]   (the argument may itself hold commas)
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include <strings.h>

#include "app/application/sarvik_app.h"
#include "facade/command_lists.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "settings/config.h"

namespace {

constexpr char kPrefijoComanda[] = "OrvanEngCommand:";
constexpr char kDatosModificados[] = "orvanEngine_datosModificados";
constexpr char kCargaGraficas[] = "orvanEngine_loadGraphData";
constexpr char kCierraEsta[] = "orvanEngine_closeThisPage";
constexpr char kCierraHastaPrimera[] = "orvanEngine_closePagesUntilFirst";
constexpr char kCierraUltima[] = "orvanEngine_closeLastPage";
constexpr char kSeleccionCambiada[] = "orvanEngine_cambiadoObjetoSeleccionado";
constexpr char kImagenCapturada[] = "ProcessCapturedImage:";
constexpr char kAnimacion[] = "DM_loadAnim";
// Data-change flags the application reads.
constexpr int kFlagSiempreCola = 0x04;
constexpr int kFlagAnimacion = 0x10;
constexpr int kFlagSoloRepinta = 0x400;
constexpr int kFlagSoloArbol = 0x800;
// Commands that run while the input lock is on.
constexpr int kPermitidasBloqueo[] = {548, 549, 551, 577, 2439, 2442, 2550, 3221};
constexpr int kZoomIn = 101, kZoomOut = 102;
constexpr int kEstadoPulsado = 1, kEstadoSoltado = 2;
const char* const kPaginasGraficas[] = {"pagemain", "pagemap", "pagecharts", "pagepolivalentdata", "pagetrackgraph"};

bool EsNombre(const TPDAUIEngineElementPage* page, const char* name) {
    return page && name && strcasecmp(page->pageName.c_str(), name) == 0;
}

} // namespace

bool TSarvikApp::ParseEngineCommandText(const std::string& text, int& number, std::string& argument,
                                        bool& isOnRoadQuery) {
    isOnRoadQuery = false;
    const size_t prefix = sizeof kPrefijoComanda - 1;
    if (text.compare(0, prefix, kPrefijoComanda) != 0) return false;
    const size_t comma = text.find(',', prefix);
    const std::string first = text.substr(prefix, comma == std::string::npos ? std::string::npos : comma - prefix);
    argument = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    if (first == "OnRoadMode") {
        isOnRoadQuery = true;
        return true;
    }
    // A whole decimal number that fits 32 bits; anything else names no command.
    if (first.empty() || first.size() > 11) return false;
    if (!(std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-')) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(first.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || end == first.c_str()) return false;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    number = int(value);
    return true;
}

bool TSarvikApp::PostToEngine(const TPDAUIEngineCommand& command) {
    std::lock_guard<std::mutex> hold(engineGate);
    if (engineGateClosed || !engine) return false;
    engine->PostEngineCommand(command);
    return true;
}

bool TSarvikApp::WakeEngine() {
    std::lock_guard<std::mutex> hold(engineGate);
    if (engineGateClosed || !engine) return false;
    engine->WakeTimer();
    return true;
}

void TSarvikApp::PostEngineCommand(const TCommandOrvandaladv& command) {
    std::string name = kPrefijoComanda;
    name += std::to_string(command.comanda);
    if (!command.argumento.IsEmpty()) {
        name += ',';
        name += command.argumento.c_str();
    }
    PostToEngine(TPDAUIEngineCommand(nullptr, name.c_str()));
}

void TSarvikApp::OnEngineCommand(TCommandOrvandaladv& command, bool runNow) {
    // Pages are the UI thread's: a command asked to run now from another thread is queued instead.
    if (runNow && TThreadZVK::InMainThreadNow()) {
        ExecuteCommand(command, nullptr, 0, 0, nullptr, 0);
        return;
    }
    if (runNow) {
        DString line("Engine command ");
        line << command.comanda << " asked to run now off the UI thread: queued";
        RegistraComun(line.c_str(), true);
    }
    PostEngineCommand(command);
}

void TSarvikApp::OnDataModified(TElementoGPS* object, int flags) {
    if (!engine) return;
    if (TThreadZVK::InMainThreadNow() && !(flags & kFlagSiempreCola)) {
        BroadcastDataModified(object, flags);
        return;
    }
    // The queued notice carries no object: it stands for every notice merged into it, and its object may
    // be gone by the next tick. Pages rebuild from the data then.
    PostToEngine(TPDAUIEngineCommand(nullptr, kDatosModificados));
}

void TSarvikApp::BroadcastDataModified(TElementoGPS* object, int flags) {
    if (!engine) return;
    engine->repaintSuspended = 1;
    engine->repaintPending = 0;
    DString layout;
    for (char16_t ch : engineInterface.GetCountryKeyboard())
        layout << ch;
    engine->keyboardLayouts = layout;
    if (!(flags & kFlagSoloRepinta)) {
        // A page may close or open pages while it handles the notice: the stack is read by index each time.
        VectorP<TPDAUIEngineElementPage> snapshot(8, 8, false);
        for (int i = 0; i < engine->pages.Count(); ++i)
            snapshot.Inserta(engine->pages[i]);
        for (int i = 0; i < snapshot.Count(); ++i) {
            TPDAUIEngineElementPage* page = snapshot[i];
            if (engine->pages.Busca(page) < 0) continue;
            if ((flags & kFlagSoloArbol) && !EsNombre(page, "pageArbolDeDatos")) continue;
            TPDAUIEngineCommand event(nullptr, kDatosModificados);
            if (flags & kFlagAnimacion) event.argument = kAnimacion;
            event.target = reinterpret_cast<TPDAUIEngineElement*>(object);
            event.x = flags;
            page->OnCommand(event);
        }
        // Every page has heard the notice: no menu holds entries of a replaced main list any more.
        if (!(flags & kFlagSoloArbol)) Libera_Menus_Retirados();
    }
    engine->repaintSuspended = 0;
    if (engine->repaintPending || (flags & kFlagSoloRepinta)) {
        engine->repaintPending = 0;
        engine->Repaint(0);
    }
}

void TSarvikApp::BroadcastLoadGraphData() {
    if (!engine) return;
    for (int i = 0; i < engine->pages.Count(); ++i) {
        TPDAUIEngineElementPage* page = engine->pages[i];
        for (const char* name : kPaginasGraficas) {
            if (!EsNombre(page, name)) continue;
            TPDAUIEngineCommand event(nullptr, kCargaGraficas);
            page->OnCommand(event);
            break;
        }
    }
}

void TSarvikApp::OnUpdateGraph() {
    PostToEngine(TPDAUIEngineCommand(nullptr, kCargaGraficas));
}

void TSarvikApp::NotifySelectionChanged() {
    if (!engine) return;
    for (int i = 0; i < engine->pages.Count(); ++i) {
        TPDAUIEngineCommand event(nullptr, kSeleccionCambiada);
        engine->pages[i]->OnCommand(event);
    }
}

void TSarvikApp::ClosePagesFromEngine(int number, const char* pageName, TElementoGPS* object) {
    if (!engine) return;
    const bool named = pageName && *pageName;
    if (named && number == 0) {
        TPDAUIEngineCommand event(nullptr, kCierraEsta);
        event.argument = pageName;
        event.target = reinterpret_cast<TPDAUIEngineElement*>(object);
        PostToEngine(event);
    } else if (number < 0) {
        // The limit is on the clock pages record when they are made (the system tick), so that the pages
        // shown after this request stay.
        TPDAUIEngineCommand event(nullptr, kCierraHastaPrimera);
        event.argument = std::to_string(GetTickCountAdv()).c_str();
        if (named) event.argument << "," << pageName;
        PostToEngine(event);
    } else if (engine->pages.Count() > number + 1) {
        PostToEngine(TPDAUIEngineCommand(nullptr, kCierraUltima));
    }
}

void TSarvikApp::OnEngineStringCommand(const DString& name, const DString& argument, int number, uint8_t* handled,
                                       intptr_t object) {
    const std::string text = name.c_str();
    if (text.rfind(kPrefijoComanda, 0) == 0) {
        int command = 0;
        std::string arg;
        bool onRoad = false;
        if (!ParseEngineCommandText(text, command, arg, onRoad)) {
            DString line("Engine command text not understood: ");
            line << DString(text.substr(0, 64).c_str());
            RegistraComun(line.c_str(), true);
            if (handled) *handled = 0;
            return;
        }
        if (onRoad) {
            if (handled) *handled = int(Config().OffRoadOnRoadMode2) == 1 ? 1 : 0;
            return;
        }
        if (engine && engine->inputBlocked) {
            bool allowed = false;
            for (int c : kPermitidasBloqueo)
                allowed = allowed || c == command;
            if (!allowed) return;
        }
        ExecuteCommandById(command, nullptr, number, arg.c_str());
        if (handled) *handled = 1;
        return;
    }
    if (name == kDatosModificados) {
        BroadcastDataModified(nullptr, 0);
    } else if (name == kCargaGraficas) {
        BroadcastLoadGraphData();
    } else if (name == kCierraHastaPrimera) {
        if (!engine) return;
        const std::string a = argument.c_str();
        const size_t comma = a.find(',');
        const uint32_t before = uint32_t(std::strtoul(a.substr(0, comma).c_str(), nullptr, 10));
        const std::string page = comma == std::string::npos ? std::string() : a.substr(comma + 1);
        engine->ClosePagesAbove(before, page.c_str());
    } else if (name == kCierraUltima) {
        if (engine && engine->pages.Count() > 1) engine->CloseTopPage();
    } else if (name == kCierraEsta) {
        if (!engine) return;
        for (int i = engine->pages.Count() - 1; i >= 0; --i) {
            TPDAUIEngineElementPage* page = engine->pages[i];
            if (!EsNombre(page, argument.c_str())) continue;
            if (object && page->GetInstanceKey().object != reinterpret_cast<const void*>(object)) continue;
            page->Close(0);
            engine->CloseMarkedPages(false);
            break;
        }
    } else if (text.rfind(kImagenCapturada, 0) == 0) {
        if (TVisor_OrvandalDuvari* visor = engineInterface.Visor())
            visor->EndImagePicker(text.c_str() + sizeof kImagenCapturada - 1, nullptr);
    } else if (handled) {
        *handled = 0;
    }
}

int TSarvikApp::OnZoomButton(const TPDAUIEngineCommand& event) {
    const int command = event.name == "zoomOut" ? kZoomOut : kZoomIn;
    // Buttons tell their press and release in fromPress (y is the pointer's row).
    if (event.fromPress == kEstadoPulsado) {
        StartRepeatingCommand(command);
        return 1;
    }
    if (event.fromPress == kEstadoSoltado) {
        StartRepeatingCommand(-1);
        return 0;
    }
    return ExecuteCommandById(command, nullptr, event.interval) ? 1 : 0;
}

void TSarvikApp::RunPosted(void* request) {
    auto* call = static_cast<std::function<void()>*>(request);
    (*call)();
    delete call;
}
