// The friends-service notice page (see page_advice_friends.h).
//
// Answer of the notice address:
//   "STATUS=OK" [CR] [LF] notice text        the notice (anything else is an error)
#include "app/pages/online/page_advice_friends.h"

#include <cstring>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/check_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "online/file_download.h"

namespace {

// Downloads a notice, shows it in a label and closes with 1 only when the user has ticked the
// check box. Load starts the download with the box and the ok tool disabled. FinDescarga parses
// the answer, stores the result under the lock and posts MuestraDescarga, which enables both
// controls or shows the failure. A missing download service or an empty address takes the same
// posted path. A notice once shown is kept, so a later Load does not fetch it again.
constexpr char kPaginaAdviceFriends[] = "pageAdviceFriends";
// {H835} while the notice loads, {H836} when it failed, {H837} when "ok" came without the tick.
constexpr char kCargando[] = "{H835}";
constexpr char kFallo[] = "{H836}";
constexpr char kSinMarcar[] = "{H837}";

// The program's name for message-box captions: the language's title text, else the program's own name.
DString NombrePrograma(TSarvikApp& app) {
    const char* t = app.engineInterface.Get_Idioma_GPS(TSarvikApp::kTextoTituloIdioma);
    return DString(t && *t ? t : "OrvanDuvari");
}

} // namespace

// The length is tested before the header is compared, so a short answer is not read past its end.
// The CR and the LF are each optional. For "STATUS=OK\r\nHi" the length is 13, p moves from 9 to
// 11, n is 2 and the notice is "Hi". A bare header gives ok with an empty notice.
TAvisoAmigos LeeAviso(const char* answer, int length) {
    TAvisoAmigos a;
    const int cabecera = int(std::strlen(TAvisoAmigos::kCabecera));
    if (!answer || length < cabecera || std::strncmp(answer, TAvisoAmigos::kCabecera, size_t(cabecera)) != 0) {
        a.text = TAvisoAmigos::kSinCabecera;
        return a;
    }
    int p = cabecera;
    if (p < length && answer[p] == '\r') ++p;
    if (p < length && answer[p] == '\n') ++p;
    int n = length - p;
    // After the cut answer[p + n] is the first byte dropped. While it is a UTF-8 continuation
    // byte, n steps back: a two-byte character at offsets 65535 and 65536 of the notice is left
    // out whole and n becomes 65535.
    if (n > TAvisoAmigos::kMaxAviso) {
        n = TAvisoAmigos::kMaxAviso;
        // Not inside a UTF-8 sequence.
        while (n > 0 && (static_cast<unsigned char>(answer[p + n]) & 0xC0) == 0x80)
            --n;
    }
    a.ok = true;
    // The n bytes are copied into a string first because the cut notice has no terminator of its
    // own at that place.
    a.text = DString(std::string(answer + p, size_t(n)).c_str());
    return a;
}

TPageAdviceFriends::TPageAdviceFriends(TSarvikApp& app) : TPaginaDialogo(kPaginaAdviceFriends), app(app) {}

TPageAdviceFriends::~TPageAdviceFriends() {
    CancelaDescarga();
}

void TPageAdviceFriends::CancelaDescarga() {
    if (!downloading) return;
    // The flag drops first, so the destructor's call after a cancel does nothing. Cancel finds the
    // download by the page pointer that Load handed over as user data.
    downloading = false;
    if (TThreadFileDownload* hilo = TThreadFileDownload::GetInst()) hilo->Cancel(static_cast<void*>(this));
}

bool TPageAdviceFriends::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaAdviceFriends);
    lblTitle = FindElementById("lblTitle", true);
    lblAdvice = FindElementById("lblAdvice", true);
    chkCheckBox = FindElementById("chkCheckBox", true);
    usercontrolBottomBar = FindElementById("usercontrolBottomBar", true);
    boxContainer = FindElementById("boxContainer", true);
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonCancel"},
            {&okTool, "{B0}", "ok", "commonOKgreen"},
        },
        usercontrolBottomBar);
    Muestra(AnyadeHerramienta(*this, usercontrolBottomBar, "", "scrollUp", "commonScrollUp"), false);
    Muestra(AnyadeHerramienta(*this, usercontrolBottomBar, "", "scrollDown", "commonScrollDown"), false);
    // A notice already fetched needs no download, and the box and the ok tool are not disabled on
    // this path.
    if (noticeLoaded) {
        if (lblAdvice) lblAdvice->label = notice;
        return loaded;
    }
    if (lblAdvice) lblAdvice->label = Traduce(*this, kCargando);
    if (chkCheckBox) chkCheckBox->enabled = 0;
    if (okTool) okTool->enabled = 0;
    // A load during a running download starts no second one; its completion fills the labels found
    // by this load.
    if (downloading) return loaded;
    TThreadFileDownload* hilo = TThreadFileDownload::GetInst();
    if (!hilo || url.IsEmpty()) {
        std::lock_guard<std::mutex> guard(lock);
        descarga = TAvisoAmigos();
        descarga.text = "No download service";
        resultReady = true;
        PostExecuteF(&TPageAdviceFriends::MuestraDescarga, nullptr, 0);
        return loaded;
    }
    downloading = true;
    hilo->DownLoadFile(TStringNomFitx(), url.c_str(), "", &TPageAdviceFriends::FinDescarga, static_cast<void*>(this));
    return loaded;
}

void TPageAdviceFriends::FinDescarga(void* user, TDownloadData& data, const char* error, bool ok) {
    auto* page = static_cast<TPageAdviceFriends*>(user);
    if (!page) return;
    TAvisoAmigos a;
    // A finished transfer can still fail here: LeeAviso rejects an answer without the header and
    // gives the reason as the text.
    if (ok) {
        a = LeeAviso(data.respuesta.c_str(), data.respuesta.strlen());
    } else {
        a.text = error ? error : "";
    }
    {
        std::lock_guard<std::mutex> guard(page->lock);
        page->descarga = a;
        page->resultReady = true;
    }
    // The page's labels and tools belong to the UI thread: the whole update runs there.
    page->PostExecuteF(&TPageAdviceFriends::MuestraDescarga, nullptr, 0);
}

void TPageAdviceFriends::MuestraDescarga(void*) {
    TAvisoAmigos a;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Each result is shown once: the first call takes it and clears the flag, and a call that
        // finds none leaves the page as it is. The copy lets the lock go before the labels are
        // touched.
        if (!resultReady) return;
        resultReady = false;
        a = descarga;
    }
    downloading = false;
    if (a.ok) {
        notice = a.text;
        noticeLoaded = true;
        if (lblAdvice) lblAdvice->label = notice;
        if (chkCheckBox) chkCheckBox->enabled = 1;
        if (okTool) okTool->enabled = 1;
    } else if (lblAdvice) {
        // After a failure noticeLoaded stays false and the ok tool stays disabled, so the user can
        // only cancel; a later Load tries again.
        lblAdvice->label = Traduce(*this, kFallo);
        lblAdvice->label << "  " << a.text;
    }
    RequestRelayout();
    RequestRepaint();
}

void TPageAdviceFriends::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "ok") {
        auto* box = dynamic_cast<TPDAUIEngineElementCheckBox*>(chkCheckBox);
        // A layout without the check box counts as not ticked, so the message box appears and the
        // page stays open.
        if (box && box->checked) {
            Close(1);
            return;
        }
        app.MuestraPagina(
            CreaPagina(app, "TPageMessageBox",
                       ArgsCajaMensaje(-1, Traduce(*this, kSinMarcar).c_str(), 0, NombrePrograma(app).c_str())),
            nullptr, nullptr, false, false);
        return;
    }
    if (n == "cancel") {
        CancelaDescarga();
        Close(0);
        return;
    }
    if (EsComandaScroll(n)) {
        PasaABarra(boxContainer, command);
        return;
    }
    command.handled = 0;
}
