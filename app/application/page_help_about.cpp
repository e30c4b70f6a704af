// The about page (see page_help_about.h).
#include "app/application/page_help_about.h"

#include <string>

#include "app/application/sarvik_app.h"
#include "app/application/splash_image.h"
#include "app/uiengine/core/engine.h"
#include "facade/program_log_gps.h"
#include "graphics/dib.h"

namespace {

constexpr const char* kBoot = "Eboot";
constexpr const char* kLicencias = "licenses.txt";
constexpr int kVistaTextoNormal = 1;

} // namespace

TPageHelpAbout::TPageHelpAbout(TSarvikApp& app) : TPDAUIEngineElementPage("pageHelpAbout"), app(app) {}

TPageHelpAbout::~TPageHelpAbout() = default;

// A text such as "abc Eboot 1.2" gives boot "Eboot 1.2" and extra "abc". Without the marker, or
// with it at the very start, boot stays empty and the whole text goes to extra.
void TPageHelpAbout::SeparaInfoExtra(const DString& info, DString& boot, DString& extra) {
    boot = "";
    extra = info;
    const std::string s(info.c_str());
    const size_t at = s.find(kBoot);
    // Position 0 has to leave here too: there is no separator before it, and at - 1 would wrap
    // round to the largest size_t.
    if (at == std::string::npos || at == 0) return;
    boot = s.substr(at).c_str();
    // The character before "Eboot" separates the two parts.
    extra = s.substr(0, at - 1).c_str();
}

bool TPageHelpAbout::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                          const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the loading and none of the lookups below run,
    // so the element pointers stay as they were.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, "pageHelpAbout");
    lblVersion = BuscaElemento(*this, "lblVersion");
    lblIBoot = BuscaElemento(*this, "lblIBoot");
    lblExtraData = BuscaElemento(*this, "lblExtraData");
    lblBuildNumber = BuscaElemento(*this, "lblBuildNumber");
    boxImage = BuscaElemento(*this, "boxImage");
    ancCredits = BuscaElemento(*this, "ancCredits");
    // SetBounds passes the same two sizes to AjustaCajaSplash, so this has to come before the
    // Relayout at the end.
    CargaImagenSplash(app, boxImage, splashBitmap, imageWidth, imageHeight);
    versionText = "v. ";
    versionText << app.versionText;
    PonTexto(lblVersion, versionText);
    const DString info = app.GetExtraVersionInfo();
    bootShown = extraShown = false;
    if (!info.IsEmpty()) {
        SeparaInfoExtra(info, bootText, extraText);
        if (!bootText.IsEmpty()) {
            bootShown = true;
            PonTexto(lblIBoot, bootText);
        }
        extraShown = true;
        // The label's own text from the page is kept as a prefix and the extra text is added after
        // it.
        DString texto(lblExtraData ? lblExtraData->label.c_str() : "");
        texto << extraText;
        PonTexto(lblExtraData, texto);
    }
    // The space inside the text separates the translated words from the build number appended
    // next.
    buildText = engine ? engine->TranslateText(DString("{H1157} ")) : DString("{H1157} ");
    buildText << GetBuildNumberDll();
    PonTexto(lblBuildNumber, buildText);
    if (ancCredits) ancCredits->visible = 1;
    Relayout();
    return loaded;
}

void TPageHelpAbout::SetBounds(int x, int y, int w, int h) {
    // The splash box is fitted to the new w and h first, so the base class works with a box that
    // already has its new size.
    AjustaCajaSplash(*this, boxImage, imageWidth, imageHeight, w, h);
    TPDAUIEngineElementPage::SetBounds(x, y, w, h);
}

// Any key closes the page, with the same result 1 as "cancel".
void TPageHelpAbout::OnKeyDown(int, bool& handled, bool&) {
    Close(1);
    handled = true;
}

void TPageHelpAbout::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "showDetail1" || n == "showDetail2") {
        const char* name = n == "showDetail1" ? "pageHelpAboutDetail1" : "pageHelpAboutDetail2";
        // The picture changes only when the bitmap is found; otherwise the current one stays.
        if (boxImage && resources.GetBitmap(name)) {
            // Both states get the same bitmap, so the chosen detail does not change when the
            // pointer moves over the box.
            for (int state : {int(kStateNormal), int(kStateHover)})
                boxImage->background[state].Parse(name, &resources);
        }
        RequestRepaint();
        return;
    }
    if (n == "showCredits") {
        DString file(kLicencias);
        DString error;
        const std::string text = resources.ReadSkinTextFile(file, error);
        const DString title = engine ? engine->TranslateText(DString("{H595}")) : DString("{H595}");
        app.ShowTextView(DString(text.c_str()), title, kVistaTextoNormal);
        return;
    }
    if (n == "cancel") {
        Close(1);
        return;
    }
    // Commands not named above are marked as not handled; those that returned earlier keep the
    // flag they came with.
    command.handled = 0;
}
