// The stored credentials page (see page_credentials.h).
#include "app/pages/online/page_credentials.h"

#include <cstring>

#include "app/application/sarvik_app.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "model/interfaces/system_numbers.h"
#include "online/credentials.h"
#include "viewer/device_viewer.h"

namespace {

// Shows the services with stored credentials as rows cloned from a template box, and turns a row's
// log-out button into an engine command. Load only finds the elements; the "load" command makes
// Rellena build the rows. A log-out button carries its service in its own command name, which
// OnCommand takes apart and posts to the engine. The list does not change at that point: it is
// rebuilt when the data-modified command arrives and sends "load" again.
constexpr char kPaginaPageCredentials[] = "pageCredentials";
constexpr char kPrefijoComanda[] = "OrvanEngCommand:";
constexpr char kDatosModificadosPageCredentials[] = "orvanEngine_datosModificados";
// {H980}: the row of a service that is not logged in.
constexpr char kSinLogin[] = "{H980}";

} // namespace

TPageCredentials::TPageCredentials(TSarvikApp& app) : TPDAUIEngineElementPage(kPaginaPageCredentials), app(app) {}

TPageCredentials::~TPageCredentials() = default;

bool TPageCredentials::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                            const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A load from a node or stream goes to the base class alone, so the element pointers below are
    // not looked up on that path.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageCredentials);
    lblTitle = FindElementById("lblTitle", true);
    btnOk = FindElementById("btnOk", true);
    boxListCredentials = FindElementById("boxListCredentials", true);
    boxCredentialTemplate = FindElementById("boxCredentialTemplate", true);
    return loaded;
}

void TPageCredentials::Rellena() {
    auto* lista = dynamic_cast<TPDAUIEngineElementBox*>(boxListCredentials);
    if (!lista || !boxCredentialTemplate) return;
    // Emptying the list first lets this run again after a log-out without doubling the rows.
    lista->RemoveAllChildren();
    VectorP<DString> servicios(3, 3, true);
    Credentials::GetCredentialServices(servicios);
    for (int i = 0; i < servicios.Count(); ++i) {
        const DString& servicio = *servicios[i];
        const Credentials c(servicio.c_str(), app.engineInterface.Visor());
        const bool dentro = c.IsLogIn();
        auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(boxCredentialTemplate->Clone());
        if (!fila) continue;
        if (TPDAUIEngineElement* e = fila->FindElementById("lblService", false)) e->label = servicio;
        if (TPDAUIEngineElement* e = fila->FindElementById("lblLogin", false))
            e->label = dentro ? c.GetLogin() : Traduce(*this, kSinLogin);
        if (TPDAUIEngineElement* e = fila->FindElementById("btnLogout", false)) {
            // The button's command holds prefix and service together, such as "logout:Dropbox", so
            // one handler serves the rows without a table of buttons.
            e->onCommand = kPrefijoLogout;
            e->onCommand << servicio;
            e->visible = dentro ? 1 : 0;
        }
        fila->visible = 1;
        lista->AddChild(fila);
    }
    RequestRelayout();
    RequestRepaint();
}

void TPageCredentials::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Rellena();
    } else if (n == "ok") {
        Close(1);
    } else if (n.strncmp(kPrefijoLogout, int(std::strlen(kPrefijoLogout))) == 0) {
        // The first colon is the prefix's own, at index 6, so "logout:MySarvik" yields "MySarvik"
        // from index 7, and a later colon would stay in the name.
        const int colon = n.strchr(':');
        DString texto(kPrefijoComanda);
        texto << COMANDA_CERRAR_SESION << "," << (n.c_str() + colon + 1);
        if (engine) engine->PostEngineCommand(TPDAUIEngineCommand(nullptr, texto.c_str()));
    } else if (n == kDatosModificadosPageCredentials) {
        TSarvikApp::EnviaComando(this, "load");
        Relayout();
    } else {
        command.handled = 0;
    }
}
