// The command executor: TSarvikApp::ExecuteCommand with its page-opening rows, the path to the viewer and
// the delivery of results through the caller's reply command (see sarvik_app.h). The rows with logic of
// their own are in executor_rows.cpp. UI thread only.
#include <cstdlib>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/commands/command_catalogue.h"
#include "settings/config.h"

// Returns true when one of its rows took the command, with the answer in result; false sends the
// command on to the viewer.
bool EjecutaFilaPropia(TSarvikApp& app, TCommandOrvandaladv& command, TPDAUIEngineCommand* reply, intptr_t data,
                       intptr_t option, TPDAUIEngineElement* host, intptr_t context, bool& result);

namespace {

// Commands swallowed by the executor: no effect, false, never passed to the viewer.
constexpr int kTragadas[] = {2522, 2540, 2541, 4523, 4524, 4525, 4526};

// The page-opening rows that follow the common pattern.
struct TFilaPagina {
    // The command's number, the class name CreaPagina makes the page from, and which arguments
    // that page gets.
    int numero;
    const char* clase;
    enum TArgs {
        kNinguno,
        kSeleccionado,
        kCero,
        kUno,
        kNombreCero,
        kNombreUno,
        kSeleccionado20,
        kDatosOpcion,
        kTextoPanel
    } args;
    // These two hold back the caller's host or reply command from the page, even when the caller
    // gave one.
    bool sinHost = false;
    bool sinReply = false;
    // A modal row's page has closed by the time ExecuteCommand returns, and its result becomes the
    // return value.
    bool modal = false;
    bool replace = false;
};

// The first row with the command's number wins, so a second row for the same number would never be
// reached. A number listed here gets neither to EjecutaFilaPropia nor to the viewer.
constexpr TFilaPagina kFilas[] = {
    {123, "TPageShowInMap", TFilaPagina::kSeleccionado, false, false, true, true},
    {157, "TPageShowInMap", TFilaPagina::kSeleccionado, false, false, true, true},
    {147, "TPageMenuSkinManager", TFilaPagina::kNinguno},
    {174, "TPageWeather", TFilaPagina::kNinguno},
    {188, "TPageWhereIAm", TFilaPagina::kNinguno},
    {199, "TPageChooseLanguage", TFilaPagina::kNinguno, true, true},
    {230, "TPagePolivalentDataSelector", TFilaPagina::kTextoPanel},
    {232, "TPageSatellites", TFilaPagina::kNinguno},
    {273, "TPageMenuHistoric", TFilaPagina::kCero},
    {274, "TPageMenuMyDestinations", TFilaPagina::kCero},
    {275, "TPageMenuChooseWithMap", TFilaPagina::kNombreCero},
    {279, "TPageMenuChooseWithMap", TFilaPagina::kNombreUno},
    {367, "TPageMenuMyDestinationsManager", TFilaPagina::kUno},
    {2519, "TPageMenuMyDestinationsManager", TFilaPagina::kCero},
    {508, "TPageToolbarButtonsSelector", TFilaPagina::kNinguno},
    {546, "TPageKeysSelector", TFilaPagina::kNinguno},
    {577, "TPageUIEngineStatus", TFilaPagina::kNinguno},
    {616, "TPageTriplog3", TFilaPagina::kNinguno},
    {617, "TPageDestination3", TFilaPagina::kNinguno},
    {870, "TPageListas", TFilaPagina::kSeleccionado20},
    {1504, "TPageHelpAbout", TFilaPagina::kNinguno},
    {2464, "TPagePolivalentDataSelectorField", TFilaPagina::kDatosOpcion},
    {2470, "TPageMenuGotoByCourseAndDistance", TFilaPagina::kCero},
    {4500, "TPageCredentials", TFilaPagina::kNinguno, true, true},
};

DString NombreComanda(int numero) {
    DString texto;
    NomComanda(numero, texto, nullptr);
    return texto;
}

} // namespace

// Tries the swallowed numbers, the page table, the rows with their own logic and last the viewer.
// False is not always a failure: a page opened without being modal also returns false. The command
// may come back changed, with the selected element filled in.
bool TSarvikApp::ExecuteCommand(TCommandOrvandaladv& command, TPDAUIEngineCommand* reply, intptr_t data,
                                intptr_t option, TPDAUIEngineElement* host, intptr_t context) {
    const int numero = command.comanda;
    // Noted before any row is tried, so swallowed and failed commands show up here too.
    lastCommand = numero;
    lastCommandText = command.argumento;
    for (int t : kTragadas)
        if (t == numero) return false;

    for (const TFilaPagina& f : kFilas) {
        if (f.numero != numero) continue;
        TArgsPagina args;
        switch (f.args) {
        case TFilaPagina::kNinguno:
            break;
        case TFilaPagina::kSeleccionado:
            // Null when there is no viewer or nothing is selected; the page is made all the same.
            args = {static_cast<const void*>(SelectedElement())};
            break;
        case TFilaPagina::kCero:
            args = {int64_t(0)};
            break;
        case TFilaPagina::kUno:
            args = {int64_t(1)};
            break;
        case TFilaPagina::kNombreCero:
            args = {std::string(NombreComanda(numero).c_str()), int64_t(0)};
            break;
        case TFilaPagina::kNombreUno:
            args = {std::string(NombreComanda(numero).c_str()), int64_t(1)};
            break;
        case TFilaPagina::kSeleccionado20:
            args = {static_cast<const void*>(SelectedElement()), int64_t(2), int64_t(0)};
            break;
        case TFilaPagina::kDatosOpcion:
            args = {int64_t(data), int64_t(option)};
            break;
        case TFilaPagina::kTextoPanel:
            // Text that doesn't start with a number gives 0.
            args = {int64_t(std::atoi(command.argumento.c_str()))};
            break;
        }
        TPDAUIEngineElementPage* page = CreaPagina(*this, f.clase, std::move(args));
        const int r = MuestraPagina(page, f.sinReply ? nullptr : reply, f.sinHost ? nullptr : host, f.replace, f.modal);
        // Without modal the page is still open here and has no result yet; its answer comes later
        // through the reply command.
        return f.modal ? r != 0 : false;
    }

    bool result = false;
    if (EjecutaFilaPropia(*this, command, reply, data, option, host, context, result)) return result;

    // The viewer path.
    if (!HasViewer()) return false;
    // An element set by the caller takes precedence over the selection.
    if (!command.elemento) command.elemento = SelectedElement();
    result = RunViewerCommand(command);
    if (!reply) return result;
    TPDAUIEngineElementPage* top = engine ? engine->TopPage() : nullptr;
    // Null for a missing sender and also for one that is not a page; both are answered at once
    // through the top page.
    auto* sender = dynamic_cast<TPDAUIEngineElementPage*>(reply->sender);
    if (!sender || sender == top) {
        reply->result = result ? 1 : 0;
        if (top) top->OnCommand(*reply);
        return result;
    }
    // A sender below the top: the page directly above it (above the root page when it is off the stack)
    // answers when it closes, unless it already answers someone.
    TPDAUIEngineElementPage* siguiente = nullptr;
    if (engine) {
        // With the stack root, A, B and sender A at index 1, B at index 2 is the one to answer. If
        // A has left the stack, the search starts from the root page at 0 and finds the page at 1.
        int at = engine->pages.Busca(sender);
        if (at < 0) at = engine->pages.Busca(rootPage);
        if (at >= 0 && at + 1 < engine->pages.Count()) siguiente = engine->pages[at + 1];
    }
    // Nothing lies above the sender or the root page, or neither is on the stack: the top page
    // gets the answer now.
    if (!siguiente) {
        reply->result = result ? 1 : 0;
        if (top) top->OnCommand(*reply);
        return result;
    }
    // An empty name marks a close command that is still free. The sender is rewritten after the
    // copy, which would otherwise bring back the old one, so the receiver sees the closing page as
    // sender.
    if (siguiente->closeCommand.name.IsEmpty()) {
        siguiente->closeCommand = *reply;
        siguiente->closeCommand.sender = siguiente;
    } else {
        // That page already owes its close command to someone else, which must not be overwritten,
        // so it receives this reply directly.
        reply->result = result ? 1 : 0;
        siguiente->OnCommand(*reply);
    }
    return result;
}

bool TSarvikApp::ExecuteCommandById(int number, TPDAUIEngineCommand* reply, double value, const char* text,
                                    intptr_t data, intptr_t option, TPDAUIEngineElement* host, intptr_t context) {
    TCommandOrvandaladv command(number, text);
    // The value narrows to float: whole numbers above 16777216 may be rounded, 16777217 becoming
    // 16777216.
    command.valor_numero = float(value);
    return ExecuteCommand(command, reply, data, option, host, context);
}

// The language change is done right here, without the rows or the viewer, so it also works while
// no viewer exists. It leaves the fonts alone; OnLanguageChanged is what chooses them.
int TSarvikApp::ExecuteCommand(int command, const char* text) {
    if (command == COMANDA_CAMBIA_IDIOMA) {
        lastCommand = command;
        lastCommandText = text ? text : "";
        const int language = std::atoi(lastCommandText.c_str());
        Config().num_idioma = language;
        IdiomaGPS().Cambia_Idioma_Configurado(language);
        if (engine) engine->skin.idLang = language;
        return 1;
    }
    return ExecuteCommandById(command, nullptr, -1.0, text) ? 1 : 0;
}

// False stands both for a missing viewer and for a command the viewer did not carry out.
bool TSarvikApp::RunViewerCommand(TCommandOrvandaladv& command) {
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    return visor && visor->Ejecuta_Comanda_Elemento(command);
}

TElementoGPS* TSarvikApp::SelectedElement() {
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    return visor ? visor->ObjetoSeleccionado() : nullptr;
}

// Takes over the page: it is deleted here when modal or when there is no engine, and otherwise
// passed to the engine. The caller must not touch a modal page afterwards. The button is written
// just for modal pages.
int TSarvikApp::MuestraPagina(TPDAUIEngineElementPage* page, const TPDAUIEngineCommand* reply,
                              TPDAUIEngineElement* host, bool replace, bool modal, int* button) {
    if (!page) return 0;
    // Copied before the page is shown, since a modal page may close, and need it, inside
    // ShowModal.
    if (reply) page->closeCommand = *reply;
    // A provisional page has its way of showing noted in the registry, even if no engine is there
    // to show it. Its host is noted as null when modal, because ShowModal takes none.
    if (auto* provisional = dynamic_cast<TPaginaProvisional*>(page)) {
        auto& registro = RegistroPaginasProvisionales();
        if (provisional->registro < registro.size()) {
            TRegistroPagina& r = registro[provisional->registro];
            r.host = modal ? nullptr : host;
            r.modal = modal;
            r.replace = replace;
            r.shown = true;
            r.reply = page->closeCommand.name.c_str();
        }
    }
    if (!engine) {
        delete page;
        return 0;
    }
    if (!modal) return engine->ShowPage(page, host, replace);
    const int result = engine->ShowModal(page, replace);
    // A loop that ended without closing the page (the engine quits) leaves it on the stack: it goes first.
    if (engine->pages.Busca(page) >= 0) {
        // If the page refuses to close, it is taken off the stack by force; otherwise the delete
        // below would leave a dangling pointer there.
        if (!engine->ClosePage(page, false)) engine->pages.Elimina_Ptr(page);
    }
    // Read before the page is deleted. Without an answer the caller's variable keeps its value, so
    // it should be set beforehand.
    if (button) {
        const DString answer = page->GetAttribute("button");
        if (!answer.IsEmpty()) *button = std::atoi(answer.c_str());
    }
    delete page;
    return result;
}

// Calls the page directly instead of queueing, so the command has been handled on return; it
// carries no sender.
void TSarvikApp::EnviaComando(TPDAUIEngineElementPage* page, const char* name) {
    if (!page) return;
    TPDAUIEngineCommand command(nullptr, name);
    page->OnCommand(command);
}

// Searches from the top down, so with several pages of the class the uppermost is returned.
TPDAUIEngineElementPage* TSarvikApp::BuscaPaginaClase(const char* clase) {
    if (!engine) return nullptr;
    for (int i = engine->pages.Count() - 1; i >= 0; --i)
        if (EsPaginaDeClase(engine->pages[i], clase)) return engine->pages[i];
    return nullptr;
}

// ---- The engine's side of the rows whose engine parts land later: each answers as the row does on failure.

bool TSarvikApp::StopRealTime() {
    // No GPS reader of the live position runs yet, so nothing holds the exit back.
    return true;
}

bool TSarvikApp::LoadRoutingMap(int kind, const char* name) {
    return engineInterface.Carga_Mapa_Vectorial_Routing(kind, name);
}

// Without a viewer the result is null and error names the group, a null group being written as an
// empty name.
TElementoGPS* TSarvikApp::GetConfigManager(int command, const char* group, DString& error) {
    if (!HasViewer()) {
        error = "The settings group \"";
        error << (group ? group : "") << "\" is not available";
        return nullptr;
    }
    return engineInterface.Visor()->GetConfigManager(error, command, group);
}

void TSarvikApp::StartRepeatingCommand(int command) {
    if (command >= 0) ExecuteCommandById(command);
}

void TSarvikApp::StorageChanged(bool removed) {
    engineInterface.SD_Changed(removed);
}

bool TSarvikApp::FriendsActive() {
    // The viewer is checked first because the next call goes through its pointer.
    return HasViewer() &&
           engineInterface.Visor()->Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kFlotaActiva);
}

DString TSarvikApp::ShortLanguageName() {
    return DString("en");
}
