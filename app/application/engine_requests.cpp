// The engine's requests answered with pages: the trampolines registered on the engine interface, the
// viewer's front end, and the application operations that open the pages (see sarvik_app.h). The answers
// return through the engine interface's End* completions, which the pages call.
//
// Threads: the trampolines marked "UI" expect the UI thread; called from another thread they log the call
// and post it to the UI thread (answering 0 at once), so that no page is ever touched off the UI thread.
#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/application/page_makers.h"
#include "app/elements/combo_box.h"
#include "app/elements/text_box.h"
#include "app/application/page_splash.h"
#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/file_name.h"
#include "base/progress_monitor.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "facade/slow_processes.h"
#include "graphics/image_format.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"

namespace {

constexpr int kTipoPorDefecto = -1;
// The rich-text marker that must open a box's text.
constexpr char kMarcaRica[] = "\rorarazudodir;";
// Lists: more options or a longer text than these take the list layout.
constexpr int kMaxOpcionesBotones = 4;
// Measured with std::string::size, so it counts bytes, not letters.
constexpr size_t kMaxTextoBotones = 50;
// The largest picture shown in the map page's banner.
constexpr int kMaxIcono = 64;
// The POI database map with a page of its own.
constexpr char kMapaBdTulv[] = "Noms de lieux IGN.vmap";
// Slow-process modes.
constexpr int kModoModal = 0, kModoPagina = 1, kModoActualiza = 2, kModoCierra = 3, kModoDespierta = 4;
constexpr int kEsperaSplashMs = 100;
// The text input page's keyboard mode for a text box of numbers only.
constexpr int kTecladoNumerico = 2;

// RegisterEngineCallbacks hands over its this pointer as the void*; registering any other type of
// pointer would make this cast wrong.
TSarvikApp& App(void* app) {
    return *static_cast<TSarvikApp*>(app);
}

// Turns null into an empty text, since building a std::string from null is undefined. The copy
// also lets a posted call outlive the caller's buffer.
std::string S(const char* s) {
    return s ? s : "";
}

// Off the UI thread: the call is logged and posted to the UI thread; true then (the caller answers 0).
bool Aplaza(TSarvikApp& app, const char* what, std::function<void()> call) {
    // On the UI thread the call object is dropped unused, and the trampoline goes on to make the
    // same call directly.
    if (TThreadZVK::VerifyInMainThreadNow()) return false;
    DString line("UI request off the UI thread, posted: ");
    line << what;
    RegistraComun(line.c_str(), true);
    // The function object is allocated here and owned by the posted message: RunPosted calls it
    // and then deletes it.
    app.PostExecuteF(&TSarvikApp::RunPosted, new std::function<void()>(std::move(call)), 0);
    return true;
}

int TrMessageBox(void* a, const char* text, const char* caption, uint32_t flags, int seconds, TCallbackOrvan* cb) {
    if (Aplaza(App(a), "ShowMessageBox", [a, t = S(text), c = S(caption), flags, seconds, cb] {
            // The posted form adds CAJA_EMPUJADA, making the box non-modal: the caller has already
            // got 0 and no one waits for the button. The texts are copied, but the callback
            // travels as a bare pointer and must still be valid when the UI thread runs this.
            App(a).ShowMessageBox(t.c_str(), c.c_str(), flags | CAJA_EMPUJADA, seconds, cb, nullptr, 0, nullptr,
                                  nullptr, nullptr, true);
        }))
        return 0;
    return App(a).ShowMessageBox(text, caption, flags, seconds, cb, nullptr, 0, nullptr, nullptr, nullptr, true);
}
int TrAlertPopup(void* a, const char* x, const char* y, const char* z, int kind) {
    if (Aplaza(App(a), "ShowAlertBox",
               [a, x = S(x), y = S(y), z = S(z), kind] { App(a).ShowAlertBox(x.c_str(), y.c_str(), z.c_str(), kind); }))
        return 0;
    return App(a).ShowAlertBox(x, y, z, kind);
}
int TrProperties(void* a, TElementoGPS* e, int kind, const char* text, TFuncEvent* next) {
    // Only the text is copied. The element and the event go as pointers, so both must still exist
    // when the posted call runs.
    if (Aplaza(App(a), "ShowProperties",
               [a, e, kind, t = S(text), next] { App(a).ShowProperties(e, kind, nullptr, t.c_str(), next); }))
        return 0;
    return App(a).ShowProperties(e, kind, nullptr, text, next);
}
int TrListas(void* a, TElementoGPS* root, int flags, const TTipoObjetoGPS* types, EFlagsContextMenuElemGPS menu,
             const char* title, TFuncEvent* next) {
    // The type list is passed by address, not copied, so it has to last until the posted call has
    // used it.
    if (Aplaza(App(a), "ShowLists", [a, root, flags, types, menu, t = S(title), next] {
            App(a).ShowLists(root, flags, types, int(menu), t.c_str(), next);
        }))
        return 0;
    return App(a).ShowLists(root, flags, types, int(menu), title, next);
}
// ShowFileOpen writes aceptado, nombre and tipo back into the request, which is why this one is
// refused and not posted. On refusal the request is left as it came.
int TrFileOpen(void* a, TOpenFileNameOrvan& request) {
    if (!TThreadZVK::VerifyInMainThreadNow()) {
        // The request record lives with the caller: it cannot wait for the UI thread.
        RegistraComun("UI request off the UI thread refused: ShowFileOpen", true);
        return 0;
    }
    return App(a).ShowFileOpen(request);
}
int TrInputText(void* a, const char* title, const char* text, const char* initial, const char* other, int number,
                bool flag, TFuncEvent* next) {
    if (Aplaza(App(a), "ShowInputText",
               [a, t1 = S(title), t2 = S(text), t3 = S(initial), t4 = S(other), number, flag, next] {
                   App(a).ShowInputText(t1.c_str(), t2.c_str(), t3.c_str(), t4.c_str(), number, flag, next);
               }))
        return 0;
    return App(a).ShowInputText(title, text, initial, other, number, flag, next);
}
int TrInputTime(void* a, const char* x, const char* y, const char* z) {
    if (Aplaza(App(a), "ShowInputTime",
               [a, x = S(x), y = S(y), z = S(z)] { App(a).ShowInputTime(x.c_str(), y.c_str(), z.c_str()); }))
        return 0;
    return App(a).ShowInputTime(x, y, z);
}
int TrAskRadio(void* a, const char* title, const char* text, VectorS<DString>* options, int selected, bool flag,
               TFuncEvent* next) {
    if (!TThreadZVK::VerifyInMainThreadNow()) {
        // The option list belongs to the caller, so its texts are copied here and a new list is
        // built from them on the UI thread.
        std::vector<std::string> copia;
        // The null test sits in the loop condition: a null list gives an empty copy.
        for (int i = 0; options && i < options->Count(); ++i)
            copia.push_back((*options)[i]->c_str());
        // Aplaza checks the thread again, finds it is not the UI thread, and posts; its answer is
        // therefore not needed.
        Aplaza(App(a), "ShowAskRadio", [a, t1 = S(title), t2 = S(text), copia, selected, flag, next] {
            // The added 1 keeps the first size above zero when there are no options.
            VectorS<DString> opciones(int(copia.size()) + 1, 4);
            for (const std::string& o : copia) {
                const DString option(o.c_str());
                opciones.Inserta(&option);
            }
            // The rebuilt list ends with this lambda while the page stays open, so the page has to
            // take its options while it is being made.
            App(a).ShowAskRadio(t1.c_str(), t2.c_str(), &opciones, selected, flag, next);
        });
        return 0;
    }
    return App(a).ShowAskRadio(title, text, options, selected, flag, next);
}
int TrAskGeoCode(void* a, const char* text, int flags, const char* map) {
    if (Aplaza(App(a), "ShowAskGeoCode",
               [a, t = S(text), flags, m = S(map)] { App(a).ShowAskGeoCode(t.c_str(), flags, m.c_str()); }))
        return 0;
    return App(a).ShowAskGeoCode(text, flags, map);
}
void TrActuScreen(void* a) {
    if (Aplaza(App(a), "UpdateScreen", [a] { App(a).UpdateScreen(); })) return;
    App(a).UpdateScreen();
}
void TrInvalidate(void* a, bool) {
    if (App(a).engine) App(a).engine->Repaint(0);
}
void TrQuit(void* a) {
    if (Aplaza(App(a), "OnEngineQuit", [a] { App(a).Quit(); })) return;
    App(a).Quit();
}
// No Aplaza here: OnDataModified sorts out the threads itself, broadcasting at once on the UI
// thread and queueing a notice without the object elsewhere.
void TrDatosModif(void* a, TElementoGPS* e, EFlgaDatosModificados flags) {
    App(a).OnDataModified(e, int(flags));
}
// This just queues an engine command under the engine gate, so it needs no posting.
void TrUpdateGraph(void* a) {
    App(a).OnUpdateGraph();
}
void TrShowTools(void* a, TElementoGPS* e, EFlagsTools flags) {
    if (Aplaza(App(a), "ShowToolsMenu", [a, e, flags] { App(a).ShowToolsMenu(e, int(flags)); })) return;
    App(a).ShowToolsMenu(e, int(flags));
}
// The closing itself is queued as an engine command and done later in OnEngineStringCommand, so
// the caller's pages are not closed under it.
void TrClosePage(void* a, int number, const char* name, TElementoGPS* e) {
    App(a).ClosePagesFromEngine(number, name, e);
}
void TrActuChecks(void* a) {
    if (App(a).engine) App(a).engine->Repaint(0);
}
void TrObjetoSelecc(void* a) {
    if (Aplaza(App(a), "NotifySelectionChanged", [a] { App(a).NotifySelectionChanged(); })) return;
    App(a).NotifySelectionChanged();
}
// False is the answer on both paths, as ShowPhotoView itself returns false in every branch. The
// file name is copied because the reference belongs to the caller.
bool TrFotoViews(void* a, TStringNomFitx& file, const char* text, int kind) {
    if (Aplaza(App(a), "ShowPhotoView",
               [a, f = S(file.c_str()), t = S(text), kind] { App(a).ShowPhotoView(f.c_str(), t.c_str(), kind); }))
        return false;
    return App(a).ShowPhotoView(file.c_str(), text, kind);
}
bool TrTextViews(void* a, const char* text, const char* title, int kind) {
    if (Aplaza(App(a), "ShowTextView", [a, t = S(text), ti = S(title), kind] {
            App(a).ShowTextView(DString(t.c_str()), DString(ti.c_str()), kind);
        }))
        return false;
    App(a).ShowTextView(DString(text ? text : ""), DString(title ? title : ""), kind);
    return false;
}
void TrSkinChanged(void* a) {
    if (Aplaza(App(a), "OnSkinChanged", [a] { App(a).OnSkinChanged(); })) return;
    App(a).OnSkinChanged();
}
void TrLanguageChanged(void* a) {
    if (Aplaza(App(a), "OnLanguageChanged", [a] { App(a).OnLanguageChanged(); })) return;
    App(a).OnLanguageChanged();
}
int TrMemoria(void* a) {
    return App(a).engine ? int(App(a).engine->GetDebugMemoryUsed()) : 0;
}
void TrCPU100(void* a, bool on) {
    // The engine is tested inside the posted call as well, since it may be gone by the time the
    // call runs.
    if (Aplaza(App(a), "SetCPU100Mode", [a, on] {
            if (App(a).engine) App(a).engine->SetCPU100Mode(on);
        }))
        return;
    if (App(a).engine) App(a).engine->SetCPU100Mode(on);
}
// Always answers "not modal", without consulting the application.
void TrZoomModal(void*, bool& modal) {
    modal = false;
}
bool TrWakeUp(void* a) {
    return App(a).engineInterface.WakeUpClick();
}
void TrTema(void* a, const char* theme) {
    if (Aplaza(App(a), "ChangeUITheme", [a, t = S(theme)] { App(a).ChangeUITheme(t.c_str()); })) return;
    App(a).ChangeUITheme(theme);
}
// OnEngineCommand checks the thread itself: a run-now command from another thread is logged and
// queued, so Aplaza is not needed.
void TrEjecutaComanda(void* a, TCommandOrvandaladv& command, bool runNow) {
    App(a).OnEngineCommand(command, runNow);
}
void TrAttachment(void* a, TElementoGPS* e, TStringNomFitx& file, const char* text, int kind) {
    if (Aplaza(App(a), "ShowAttachment", [a, e, f = S(file.c_str()), t = S(text), kind] {
            App(a).ShowAttachment(e, f.c_str(), t.c_str(), kind);
        }))
        return;
    App(a).ShowAttachment(e, file.c_str(), text, kind);
}
// On the UI thread this waits for the modal page and returns its answer. From another thread it
// returns 0 at once, and the posted page's answer does not come back to the caller.
int TrAlertDownload(void* a, const char* x, const char* y) {
    if (Aplaza(App(a), "ShowAlertDownload",
               [a, x = S(x), y = S(y)] { App(a).ShowAlertDownload(x.c_str(), y.c_str()); }))
        return 0;
    return App(a).ShowAlertDownload(x, y);
}
// Visible here means that the engine has the focus; without an engine the answer is false.
bool TrAppVisible(void* a) {
    return App(a).engine && App(a).engine->HasFocus();
}
// The root page must be the only one on the stack: any other page above it, even a small popup,
// makes this false.
bool TrMainMapVisible(void* a) {
    TSarvikApp& app = App(a);
    return app.engine && app.engine->pages.Count() == 1 && app.engine->TopPage() == app.rootPage;
}

// The viewer's property and list pages go the same way as the engine's requests.
class TFrontEndApp : public TFrontEndVisor {
public:
    explicit TFrontEndApp(TSarvikApp& app) : app_(app) {}
    // Kind 0 opens a page that is not waited for, so the answer is kPendiente: the user has not
    // decided yet when this returns. A missing element or engine gives kCancelada and opens
    // nothing.
    int ShowProperties(TElementoGPS* elemento, const char* titulo) override {
        if (!elemento || !app_.engine) return kCancelada;
        app_.ShowProperties(elemento, 0, nullptr, titulo, nullptr);
        return kPendiente;
    }
    // Mind the order: modo becomes ShowLists' flags, whose bits 0x80 and 0x40 choose the page,
    // while flags becomes its menu flags.
    void MuestraLista(TElementoGPS* lista, int modo, int flags, const char* titulo) override {
        app_.ShowLists(lista, modo, nullptr, flags, titulo, nullptr);
    }

private:
    TSarvikApp& app_;
};

// Without an engine the text comes back untranslated, so an identifier such as "{H779}" would show
// as it is.
DString Tr(TSarvikApp& app, const char* text) {
    return app.engine ? app.engine->TranslateText(DString(text)) : DString(text);
}

} // namespace

// Each callback is registered with this as its first argument, so the application object must
// outlive the engine's use of them.
void TSarvikApp::RegisterEngineCallbacks() {
    TOrvandalEngineInterface& e = engineInterface;
    e.SetCallbackMessageBox(&TrMessageBox, this);
    e.SetCallBackAlertPopup(&TrAlertPopup, this);
    e.SetCallbackProperties(&TrProperties, this);
    e.SetCallbackListas(&TrListas, this);
    e.SetCallbackFileOpen(&TrFileOpen, this);
    e.SetCallbackInputText(&TrInputText, this);
    e.SetCallbackInputTime(&TrInputTime, this);
    e.SetCallbackAskRadio(&TrAskRadio, this);
    e.SetCallbackAskGeoCode(&TrAskGeoCode, this);
    e.SetCallbackActuScreen(&TrActuScreen, this);
    e.SetCallbackInvalidate(&TrInvalidate, this);
    e.SetCallbackQuit(&TrQuit, this);
    e.SetCallbackDatosModif(&TrDatosModif, this);
    e.SetCallbackUpdateGraph(&TrUpdateGraph, this);
    e.SetCallbackShowTools(&TrShowTools, this);
    e.SetCallbackClosePage(&TrClosePage, this);
    e.SetCallbackActuChecks(&TrActuChecks, this);
    e.SetCallbackObjetoSelecc(&TrObjetoSelecc, this);
    e.SetCallbackFotoViews(&TrFotoViews, this);
    e.SetCallbackTextViews(&TrTextViews, this);
    e.SetCallbackSkinChanged(&TrSkinChanged, this);
    e.SetCallbackLanguageChanged(&TrLanguageChanged, this);
    e.SetCallbackGetUIEngineMemoryUsed(&TrMemoria, this);
    e.SetCallBackCPU100mode(&TrCPU100, this);
    e.SetCallBackZoomToItModal(&TrZoomModal, this);
    e.SetCallBackWakeUp(&TrWakeUp, this);
    e.SetCallBackChangeUITheme(&TrTema, this);
    e.SetCallBackEjecutaComanda(&TrEjecutaComanda, this);
    e.SetCallBackEqueueAttachment(&TrAttachment, this);
    e.SetCallBackAlertDownload(&TrAlertDownload, this);
    e.SetCallBack_IsAppVisible(&TrAppVisible, this);
    e.SetCallBack_IsMainMapVisible(&TrMainMapVisible, this);
    if (TVisor_OrvandalDuvari* visor = e.Visor()) {
        // Created once and kept by the application, so a repeated registration hands the viewer
        // the same object. The viewer receives a bare pointer to it.
        if (!frontEnd) frontEnd = std::make_unique<TFrontEndApp>(*this);
        visor->SetFrontEnd(frontEnd.get());
    }
}

// A pushed box (CAJA_EMPUJADA) returns 0 at once and answers later through its callback or
// commands. A modal box returns the button pressed, or the page's close code when no button was
// recorded.
int TSarvikApp::ShowMessageBox(const char* text, const char* caption, uint32_t flags, int seconds,
                               TCallbackOrvan* callback, const char* returnName, int yesCommand,
                               const char* yesArgument, const char* cancelCommand, const char* cancelArgument,
                               bool engineRequest) {
    std::string texto = S(text);
    {
        // The text goes to the log as data, never as a format.
        DString line("ShowMessageBox ");
        line << DString(texto.c_str()) << " seconds " << seconds << " flags " << int(flags);
        RegistraComun(line.c_str(), true);
    }
    // A marker found further in is moved to the front: "abc" + marker + "def" becomes marker +
    // "abcdef". Only the first occurrence is looked at, and a text without a marker or already
    // starting with one is unchanged.
    const size_t marca = texto.find(kMarcaRica);
    if (marca != std::string::npos && marca != 0) {
        texto.erase(marca, sizeof kMarcaRica - 1);
        texto.insert(0, kMarcaRica);
    }
    int kind = kTipoPorDefecto;
    // The button bits choose the box's kind: 0 gives 0, 1 gives 7, 3 gives 4, and 2, 4 and 5 all
    // give 3. Any other value keeps the default of -1.
    switch (flags & MENSAJE_MASCARA_BOTONES) {
    case 0:
        kind = 0;
        break;
    case 1:
        kind = 7;
        break;
    case 3:
        kind = 4;
        break;
    case 2:
    case 4:
    case 5:
        kind = 3;
        break;
    default:
        break;
    }
    // Placed after the switch because it wins over the buttons: button bits 3 together with
    // CAJA_CRITICA give kind 2, not 4.
    if (flags & CAJA_CRITICA) kind = 2;
    const bool modal = !(flags & CAJA_EMPUJADA);
    TArgsPagina args = ArgsCajaMensaje(kind, texto.c_str(), 0, caption, seconds, modal, "", yesArgument, cancelCommand,
                                       cancelArgument);
    // Slot 6 is the empty text passed above, kept for the yes command. Command 548 gives
    // "OrvanEngCommand:548", the form ParseEngineCommandText reads; 0 means no command.
    if (yesCommand) args[6] = std::string("OrvanEngCommand:") + std::to_string(yesCommand);
    // These three follow the arguments that ArgsCajaMensaje lays out, and the page finds them by
    // position, so their order must not change.
    args.push_back(int64_t((flags & CAJA_CIERRA_CON_CARGA) != 0));
    args.push_back(static_cast<const void*>(callback));
    // A modal box never counts as an engine request, because its caller gets the answer as the
    // return value.
    args.push_back(int64_t(engineRequest && !modal));
    TPDAUIEngineElementPage* page = CreaPagina(*this, "TPageMessageBox", std::move(args));
    if (returnName) page->closeCommand.name = returnName;
    if (!modal) {
        MuestraPagina(page, nullptr, nullptr, false, false);
        return 0;
    }
    // A modal box answers with its button, not with its close code.
    int button = -1;
    // button stays at -1 unless a button is recorded, so 0 is a valid button and the test below is
    // >= 0.
    const int code = MuestraPagina(page, nullptr, nullptr, false, true, &button);
    return button >= 0 ? button : code;
}

// Type 1 and type 2 have their own texts and every other type shares the third. The return value
// is always 1, whatever the user does with the box.
int TSarvikApp::ShowInfoMessage(int type) {
    const char* id = type == 1 ? "{H779}" : type == 2 ? "{H830}" : "{H1459}";
    const DString text = Tr(*this, id);
    ShowMessageBox(text.c_str(), engine ? engine->skin.productName.c_str() : "", MENSAJE_SIMPLE, 0, nullptr);
    return 1;
}

int TSarvikApp::ShowAlertBox(const char* first, const char* second, const char* third, int kind) {
    DString line("=> ShowAlertBox ");
    // The third text is left out of the log line, though the page receives it.
    line << S(first).c_str() << " value " << S(second).c_str() << " tipo " << kind;
    RegistraComun(line.c_str(), true);
    // With the single-instance check: a new alert replaces the one shown.
    MuestraPagina(CreaPagina(*this, "TPageAlertPopup", {S(first), S(second), S(third), int64_t(kind)}), nullptr,
                  nullptr, true, false);
    return 0;
}

// Kind 8 is modal and returns the page's close code; every other kind returns 0 as soon as the
// page is shown.
int TSarvikApp::ShowProperties(TElementoGPS* object, int kind, TPDAUIEngineCommand* record, const char* text,
                               TFuncEvent* next) {
    TArgsPagina args{static_cast<const void*>(object), int64_t(kind), S(text), static_cast<const void*>(next)};
    TPDAUIEngineElementPage* page = CreaPagina(*this, "TPageProperties3", std::move(args));
    // Only the record's name is taken over for the close command, not its argument or target.
    if (record) page->closeCommand.name = record->name;
    constexpr int kModal = 8;
    if (kind == kModal) return MuestraPagina(page, nullptr, nullptr, false, true);
    MuestraPagina(page, nullptr, nullptr, false, false);
    return 0;
}

// The flags choose the page: 0x80 the data tree, otherwise 0x40 the chat, otherwise the plain
// list, so 0x80 wins when both are set. The type list and menu flags reach only the tree, and the
// plain list gets neither title nor event. A null object opens nothing.
int TSarvikApp::ShowLists(TElementoGPS* object, int flags, const TTipoObjetoGPS* types, int menuFlags,
                          const char* title, TFuncEvent* next) {
    if (!object) return 0;
    const void* obj = static_cast<const void*>(object);
    if (flags & 0x80) {
        if (engine) engine->textInputActive = 0;
        // Bit 0x08 is tested before 0x10: 0x88 gives mode 0, 0x90 gives 1, 0x98 gives 0 again, and
        // 0x80 alone gives 2.
        const int mode = (flags & 0x08) ? 0 : (flags & 0x10) ? 1 : 2;
        TArgsPagina args{
            obj,           int64_t(mode), static_cast<const void*>(types),    int64_t(flags & 0x01),
            S(title),      int64_t(0),    int64_t(menuFlags | MENU_EN_LISTA), static_cast<const void*>(next),
            int64_t(flags)};
        // One tree per root: a page the single-instance check refuses is deleted here, and its destructor
        // answers the request as not accepted.
        TPDAUIEngineElementPage* page = CreaPagina(*this, "TPageArbolDeDatos", std::move(args));
        MuestraPagina(page, nullptr, nullptr, true, false);
        if (engine && engine->pages.Busca(page) < 0 && !dynamic_cast<TPaginaProvisional*>(page)) delete page;
    } else if (flags & 0x40) {
        // chatPage may point to a page that was closed and deleted since, so its address is looked
        // up on the stack before the pointer is used. An open chat is closed first, which leaves
        // one chat at a time.
        if (chatPage && engine && engine->pages.Busca(chatPage) >= 0) {
            chatPage->Close(0);
            engine->CloseMarkedPages(false);
        }
        chatPage = CreaPagina(*this, "TPageChat", {obj, S(title), static_cast<const void*>(next)});
        MuestraPagina(chatPage, nullptr, nullptr, false, false);
    } else {
        MuestraPagina(CreaPagina(*this, "TPageListas", {obj, int64_t(0), int64_t(flags)}), nullptr, nullptr, false,
                      false);
    }
    return 0;
}

int TSarvikApp::ShowFileOpen(TOpenFileNameOrvan& request) {
    TPDAUIEngineElementPage* page = CreaPagina(*this, "TPageFileOpen", {static_cast<const void*>(&request)});
    // An asynchronous request returns at once while the page keeps the request's address, so the
    // request must last as long as the page.
    if (!request.sincrono) {
        MuestraPagina(page, nullptr, nullptr, false, false);
        return 0;
    }
    // The caller waits: the page's answer goes into the request before it is deleted.
    if (!engine) {
        delete page;
        request.aceptado = false;
        return 0;
    }
    // ShowModal is called directly, not through MuestraPagina, because the page must survive the
    // loop: its attributes are read below before it is deleted here.
    const int code = engine->ShowModal(page, false);
    // If the page is still on the stack and refuses to close, it is taken off by hand; otherwise
    // the stack would keep a pointer to the page deleted below.
    if (engine->pages.Busca(page) >= 0 && !engine->ClosePage(page, false)) engine->pages.Elimina_Ptr(page);
    // Close code 1 is the only acceptance. After any other code nombre and tipo keep what the
    // caller put in them.
    request.aceptado = code == 1;
    if (request.aceptado) {
        request.nombre = page->GetAttribute("chosenPath");
        request.tipo = std::atoi(page->GetAttribute("chosenType").c_str());
    }
    delete page;
    return 0;
}

int TSarvikApp::ShowInputText(const char* title, const char* text, const char* initial, const char* other, int number,
                              bool flag, TFuncEvent* next) {
    // The input page reads its arguments by position. The null in the fifth slot is where
    // EditTextBox puts its text box, and the 1 in the seventh is where ShowInputBox puts its
    // select flag.
    MuestraPagina(CreaPagina(*this, "TPageInputBox",
                             {S(title), S(text), S(initial), S(other), static_cast<const void*>(nullptr),
                              int64_t(number), int64_t(1), int64_t(flag), static_cast<const void*>(next)}),
                  nullptr, nullptr, false, false);
    return 0;
}

// Like ShowInputText, but with no event and with the options as a tenth argument. They go by
// address and this returns at once, so the record must last for as long as the page reads it.
int TSarvikApp::ShowInputTextEx(const char* title, const char* text, const char* initial, const char* other, int number,
                                bool flag, const TOpcionesEntradaTexto& options) {
    MuestraPagina(
        CreaPagina(*this, "TPageInputBox",
                   {S(title), S(text), S(initial), S(other), static_cast<const void*>(nullptr), int64_t(number),
                    int64_t(1), int64_t(flag), static_cast<const void*>(nullptr), static_cast<const void*>(&options)}),
        nullptr, nullptr, false, false);
    return 0;
}

// The answer is asked for through the reply command given to MuestraPagina, so the event slot of
// the page's arguments stays null.
void TSarvikApp::ShowInputBox(const char* title, const char* message, const char* initial, const char* units, int flags,
                              bool select, const TPDAUIEngineCommand& reply) {
    MuestraPagina(CreaPagina(*this, "TPageInputBox",
                             {S(title), S(message), S(initial), S(units), static_cast<const void*>(nullptr),
                              int64_t(flags), int64_t(select), int64_t(0), static_cast<const void*>(nullptr)}),
                  &reply, nullptr, false, false);
}

// Opens the input page with the box's present text and hands it the box itself. The result is 0
// both when the page opens and when the element is no text box, so it tells the caller nothing.
int TSarvikApp::EditTextBox(const char* title, const char* message, const char* units, TPDAUIEngineElement* textBox,
                            int mode, bool flag) {
    auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(textBox);
    if (!box) return 0;
    MuestraPagina(
        CreaPagina(*this, "TPageInputBox",
                   {S(title), S(message), std::string(box->value.c_str()), S(units), static_cast<const void*>(textBox),
                    int64_t(mode), int64_t(1), int64_t(0), static_cast<const void*>(nullptr)}),
        nullptr, nullptr, false, false);
    (void)flag; // the handheld's own text editor: not on this platform
    return 0;
}

// Returns 1 when the input page was opened for the box and 0 when the focus is left alone.
int TSarvikApp::OnTextBoxFocus(TPDAUIEngineElement* textBox) {
    // These pages type into their text box with a keyboard of their own.
    static const char* const kConTeclado[] = {"pageInputBox", "pageCoordinatesInputBox", "pageMenuPOISByName",
                                              "pageTimeInputBox"};
    auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(textBox);
    if (!engine || !box) return 0;
    // Without this test, focusing the text box inside the input page would open another input page
    // over it. Only the top page is compared, and letter case is ignored.
    if (TPDAUIEngineElementPage* top = engine->TopPage())
        for (const char* nombre : kConTeclado)
            if (strcasecmp(top->pageName.c_str(), nombre) == 0) return 0;
    EditTextBox("", "", "", textBox, box->onlyAcceptKeyCharNumbers ? kTecladoNumerico : 0, false);
    return 1;
}

int TSarvikApp::ShowInputTime(const char* a, const char* b, const char* c) {
    MuestraPagina(CreaPagina(*this, "TPageTimeInputBox", {S(a), S(b), S(c), int64_t(0)}), nullptr, nullptr, false,
                  false);
    return 0;
}

int TSarvikApp::ShowAskRadio(const char* title, const char* text, const VectorS<DString>* options, int selected,
                             bool flag, TFuncEvent* next) {
    const int count = options ? options->Count() : 0;
    // Both limits are inclusive for the button layout: 4 options with a text of 50 bytes stay
    // buttons, while 5 options or 51 bytes take the list. A null list counts as no options.
    const bool list = S(text).size() > kMaxTextoBotones || count > kMaxOpcionesBotones;
    MuestraPagina(CreaPagina(*this, "TPageInputOptionsBox",
                             {S(title), S(text), static_cast<const void*>(options), int64_t(selected), int64_t(list),
                              int64_t(flag), static_cast<const void*>(next)}),
                  nullptr, nullptr, false, false);
    return 0;
}

// The first matching bit wins, in the order 0x01, 0x02, 0x04, then 0x08 and 0x10 together. So 0x03
// opens the address page and the POI bit is ignored.
int TSarvikApp::ShowAskGeoCode(const char* text, int flags, const char* mapName) {
    const std::string t = S(text), map = S(mapName);
    const char* clase = nullptr;
    TArgsPagina args;
    if (flags & 0x01) {
        clase = "TPageMenuAddress", args = {t, int64_t(2)};
    } else if (flags & 0x02) {
        // Bit 0x10 changes the mode here: 0x02 gives 1 and 0x12 gives 3.
        clase = "TPageMenuPOIS", args = {t, int64_t((flags & 0x10) ? 3 : 1), map, std::string()};
    } else if (flags & 0x04) {
        clase = "TPageChooseLocation", args = {t, int64_t(1), int64_t(0)};
    } else if (!(flags & 0x08)) {
        // With none of the five bits set, nothing is shown. Bit 0x10 alone opens the address page,
        // with 5 where 0x01 passes 2.
        if (!(flags & 0x10)) return 0;
        clase = "TPageMenuAddress", args = {t, int64_t(5)};
    } else if (!(flags & 0x10)) {
        // Reached with 0x08 but not 0x10. With both bits (0x18) the map's name decides below, by
        // an exact comparison that includes letter case.
        clase = "TPageMenuPOISByName", args = {t, int64_t(1), map};
    } else if (map == kMapaBdTulv) {
        clase = "TPageMenuPOISBdTulv", args = {t, int64_t(3), map};
    } else {
        clase = "TPageMenuPOISByName", args = {t, int64_t(3), map};
    }
    MuestraPagina(CreaPagina(*this, clase, std::move(args)), nullptr, nullptr, false, false);
    return 0;
}

void TSarvikApp::ShowToolsMenu(TElementoGPS* object, int flags) {
    if (!engine) return;
    MuestraPagina(CreaPagina(*this, "TPageToolsMenu", {static_cast<const void*>(object), int64_t(flags)}), nullptr,
                  nullptr, false, false);
}

int TSarvikApp::ShowContextMenuFor(TPDAUIEngineElement* element) {
    return MuestraPagina(CreaPagina(*this, "TPageContextMenu", {static_cast<const void*>(element)}), nullptr, nullptr,
                         false, false);
}

bool TSarvikApp::IsImageSmallIcon(const char* file) {
    // A missing file counts as small, which steers callers to the banner and keeps them from
    // opening a viewer on nothing.
    if (!file || !orvan_platform::IsRegularFile(file)) return true;
    // The starting size is over the 64 limit, so if the header read leaves it untouched the
    // picture counts as large.
    int width = 100, height = 100, bits = 16;
    TDibIGformat::Lee_Cabecera_File(TStringNomFitx(file), width, height, bits);
    // The height is taken without its sign, since a bitmap stored top-down has a negative one. 64
    // by 64 is still small; 65 on either side is not.
    return width <= kMaxIcono && std::abs(height) <= kMaxIcono;
}

// The banner's state is stored even without a map page; the repaint is all that depends on one.
void TSarvikApp::ShowBanner(const char* file, const char* text, bool show, bool extra) {
    bannerFile = S(file).c_str();
    bannerText = S(text).c_str();
    bannerShown = show;
    bannerExtra = extra;
    if (mapPage) mapPage->RequestRepaint();
}

// Kind 0 closes the viewers and hides the banner. Otherwise a small or missing picture goes to the
// banner, with the extra flag for kind 2, and a larger one or a web address opens the viewer. Kind
// 3 opens the viewer whatever the size.
bool TSarvikApp::ShowPhotoView(const char* file, const char* text, int kind) {
    if (kind == 0) {
        while (TPDAUIEngineElementPage* viewer = BuscaPaginaClase("TPageImageViewer")) {
            viewer->Close(0);
            if (engine) engine->CloseMarkedPages(false);
            // A viewer that stays on the stack after being closed would be found again on every
            // turn, so the loop gives up on it.
            if (engine && engine->pages.Busca(viewer) >= 0) break;
        }
        ShowBanner(file, text, false, false);
        return false;
    }
    // A web address is no file here: the viewer downloads it.
    const bool direccion = TStringNomFitx(S(file).c_str()).Es_URL_http();
    if (!direccion && IsImageSmallIcon(file) && kind != 3) {
        ShowBanner(file, text, true, kind == 2);
        return false;
    }
    MuestraPagina(CreaPagina(*this, "TPageImageViewer", {S(file), S(text)}), nullptr, nullptr, false, false);
    return false;
}

void TSarvikApp::ShowAttachment(TElementoGPS* key, const char* file, const char* text, int kind) {
    // A small picture, or a file that is not there, goes to the map page's banner (or nowhere). A web
    // address is no file here: the viewer downloads it.
    const bool direccion = TStringNomFitx(S(file).c_str()).Es_URL_http();
    // The return does not depend on the map page: without one, a small picture is shown nowhere.
    if (kind > 0 && !direccion && IsImageSmallIcon(file)) {
        if (mapPage) ShowBanner(file, text, true, false);
        return;
    }
    // Hides the banner but does not return yet, because an open viewer must still hear of the
    // change below.
    if (kind < 1 && mapPage) ShowBanner(file, text, false, false);
    // The same list feeds an open viewer and a new page, so both rely on this order: key, file,
    // text, kind.
    TArgsPagina attachment{static_cast<const void*>(key), S(file), S(text), int64_t(kind)};
    if (TPDAUIEngineElementPage* viewer = BuscaPaginaClase("TPageAttachmentViewer")) {
        // The open viewer reads the attachment's arguments while it handles the command.
        TPDAUIEngineCommand update(nullptr, kComandoActualizaAdjunto);
        // This is the address of a local list, so the command must be handed straight to OnCommand
        // and not queued: the list is gone once this method returns.
        update.parametroNativo = reinterpret_cast<intptr_t>(&attachment);
        viewer->OnCommand(update);
        return;
    }
    // A kind below 1 only sets the banner: it opens no viewer of its own (an empty page the user would
    // have to close).
    if (kind < 1) return;
    MuestraPagina(CreaPagina(*this, "TPageAttachmentViewer", std::move(attachment)), nullptr, nullptr, false, false);
}

// Modal: the call returns when the page closes, with its close code.
int TSarvikApp::ShowAlertDownload(const char* first, const char* second) {
    return MuestraPagina(CreaPagina(*this, "TPageAlertDownload", {S(first), S(second)}), nullptr, nullptr, false, true);
}

// Returns 1 when the mode was carried out and 0 when there is no engine, it is shutting down, or
// the mode is unknown. The wake-up mode must stay ahead of the engine tests, because it comes from
// another thread and WakeEngine tests the engine under its lock.
int TSarvikApp::ShowLoadingProgress(TMonitorProc* monitor, const char* text, const char* text2, bool* flag, int mode,
                                    bool longText) {
    // The wake-up comes from the slow process's thread.
    if (mode == kModoDespierta) return WakeEngine() ? 1 : 0;
    if (!engine || engine->shutingDown) return 0;
    // While the splash page is alone on the stack no loading page is opened, and the mode is not
    // looked at: the splash shows the status, and a null text leaves the old one.
    if (splashPage && engine->pages.Count() == 1 && engine->TopPage() == splashPage) {
        if (text) splashPage->SetStatus(text);
        // This holds the UI thread, so the process has to run on another thread and set finished
        // there; the repaint every 100 ms keeps the splash drawn. Without a monitor there is
        // nothing to wait for.
        while (monitor && !monitor->finished.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kEsperaSplashMs));
            engine->Repaint(1);
        }
        return 1;
    }
    switch (mode) {
    case kModoModal:
    case kModoPagina: {
        TArgsPagina args{
            int64_t(mode == kModoModal),   int64_t(longText), static_cast<const void*>(monitor), S(text), S(text2),
            static_cast<const void*>(flag)};
        TPDAUIEngineElementPage* page = CreaPagina(*this, "TPageLoading", std::move(args));
        // The page form returns with the page still open. The caller then moves it on with
        // kModoActualiza and ends it with kModoCierra.
        if (mode == kModoPagina) {
            MuestraPagina(page, nullptr, nullptr, false, false);
            engine->Repaint(1);
            return 1;
        }
        // The modal form runs the message loop until the page sees the process end (or its monitor go) and
        // closes itself: the user interface stays alive meanwhile, and the caller reads its result then.
        MuestraPagina(page, nullptr, nullptr, false, true);
        return 1;
    }
    case kModoActualiza:
        // The page's timer handler is called by hand with the present time, so it can progress
        // while the caller's work holds the thread. If another page is on top, only the repaint
        // happens.
        if (TPDAUIEngineElementPage* top = engine->TopPage(); EsPaginaDeClase(top, "TPageLoading")) {
            top->OnTimer(0, uint32_t(engine->GetTime()));
        }
        engine->Repaint(1);
        return 1;
    case kModoCierra:
        // Only a loading page on top is closed; under another page it is left open, and the answer
        // is still 1.
        if (TPDAUIEngineElementPage* top = engine->TopPage(); EsPaginaDeClase(top, "TPageLoading")) {
            top->Close(1);
            engine->CloseMarkedPages(false);
        }
        return 1;
    }
    return 0;
}

// Unlike the longer form, this never waits. Once any page other than the splash is on the stack,
// the text is dropped.
void TSarvikApp::ShowLoadingProgress(const char* text) {
    if (splashPage && engine && engine->pages.Count() == 1 && engine->TopPage() == splashPage)
        splashPage->SetStatus(text);
}

void TSarvikApp::ShowTextView(const DString& text, const DString& title, int kind) {
    // A kind below 1 means "close": every open text viewer goes, and nothing new is shown.
    if (kind < 1) {
        while (TPDAUIEngineElementPage* viewer = BuscaPaginaClase("TPageTextViewer")) {
            viewer->Close(0);
            if (engine) engine->CloseMarkedPages(false);
            // As in ShowPhotoView, a viewer that does not leave the stack ends the loop, which
            // would otherwise find it for ever.
            if (engine && engine->pages.Busca(viewer) >= 0) break;
        }
        return;
    }
    constexpr int kModal = 4;
    // The page takes the title before the text, the reverse of this method's parameters. Kind 4
    // waits until the viewer is closed; other kinds return at once.
    MuestraPagina(
        CreaPagina(*this, "TPageTextViewer", {std::string(title.c_str()), std::string(text.c_str()), int64_t(0)}),
        nullptr, nullptr, false, kind == kModal);
}

// The page gets the combo by pointer and the close command names it as sender, so the combo must
// outlive the page. This returns before the choice is made.
int TSarvikApp::ShowComboChooser(const char* title, TPDAUIEngineElementComboBox* combo) {
    if (!combo) return 0;
    TPDAUIEngineElementPage* page =
        CreaPagina(*this, "TPageInputComboBox", {S(title), static_cast<const void*>(combo)});
    // The combo's page receives the combo's own command, from the combo, when the choice is made.
    page->closeCommand.name = combo->onCommand;
    page->closeCommand.sender = combo;
    MuestraPagina(page, nullptr, nullptr, false, false);
    return 0;
}
