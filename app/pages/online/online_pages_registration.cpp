// The makers of the attachment and photo viewers and of the online pages (login, stored credentials,
// friends chat, friends-service notice), registered by RegisterDialogPages (pages_registration.h).
#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/pages/online/page_advice_friends.h"
#include "app/pages/files/page_attachment_viewer.h"
#include "app/pages/online/page_chat.h"
#include "app/pages/online/page_credentials.h"
#include "app/pages/files/page_image_viewer.h"
#include "app/pages/online/page_login.h"
#include "app/pages/pages_registration.h"
#include "base/deferred_calls.h"
#include "model/elements/element.h"
#include "viewer/web_addresses.h"

namespace {

DString Txt(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<std::string>(a[i]) ? DString(std::get<std::string>(a[i]).c_str())
                                                                     : DString();
}

const void* Ptr(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<const void*>(a[i]) ? std::get<const void*>(a[i]) : nullptr;
}

// Arguments: the first attachment's key, file, text and kind (none: an empty viewer).
TPDAUIEngineElementPage* CreaVisorAdjuntos(TSarvikApp& app, const TArgsPagina& a) {
    auto* p = new TPageAttachmentViewer(app);
    if (a.empty()) return p;
    // The first attachment is shown by the page's load.
    const TAdjuntoArgs adjunto = LeeAdjunto(a);
    if (adjunto.kind != TPageAttachmentViewer::kRetira) {
        p->attachments.push_back({adjunto.key, adjunto.file, adjunto.text, adjunto.kind});
        p->current = 0;
    }
    return p;
}

// Arguments: file, title.
TPDAUIEngineElementPage* CreaVisorImagen(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageImageViewer(app, Txt(a, 0), Txt(a, 1));
}

// Argument: the option text of command 545.
TPDAUIEngineElementPage* CreaLogin(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageLoginPasswordInputBox(app, Txt(a, 0));
}

TPDAUIEngineElementPage* CreaCredenciales(TSarvikApp& app, const TArgsPagina&) {
    return new TPageCredentials(app);
}

// Arguments: the chat or expense list, the title, the lists callback's event.
TPDAUIEngineElementPage* CreaChat(TSarvikApp& app, const TArgsPagina& a) {
    auto* elemento = static_cast<TElementoGPS*>(const_cast<void*>(Ptr(a, 0)));
    return new TPageChat(app, elemento, Txt(a, 1), static_cast<const TFuncEvent*>(Ptr(a, 2)));
}

// Argument: the kind of the notice's web address (GetUrlOrvanWeb), or the address itself as a text.
TPDAUIEngineElementPage* CreaAvisoAmigos(TSarvikApp& app, const TArgsPagina& a) {
    auto* p = new TPageAdviceFriends(app);
    if (!a.empty() && std::holds_alternative<int64_t>(a[0]))
        p->url = GetUrlOrvanWeb(int(std::get<int64_t>(a[0])), "");
    else
        p->url = Txt(a, 0);
    return p;
}

} // namespace

void RegistraPaginasEnLinea() {
    RegistraCreadorPagina("TPageAttachmentViewer", &CreaVisorAdjuntos);
    RegistraCreadorPagina("TPageImageViewer", &CreaVisorImagen);
    RegistraCreadorPagina("TPageLoginPasswordInputBox", &CreaLogin);
    RegistraCreadorPagina("TPageCredentials", &CreaCredenciales);
    RegistraCreadorPagina("TPageChat", &CreaChat);
    RegistraCreadorPagina("TPageAdviceFriends", &CreaAvisoAmigos);
}
