// The properties page (see page_properties.h).
#include "app/application/page_properties.h"

#include <string>

#include "app/application/device_pages.h"
#include "app/application/page_help_about.h"
#include "app/application/page_keys_selector.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/application/page_transp_opacity.h"
#include "app/application/page_ui_engine_status.h"
#include "app/application/splash_image.h"
#include "app/uiengine/core/engine.h"
#include "model/elements/element.h"

namespace {

TCreadorRejillaPropiedades g_creador_rejilla = nullptr;

// The single-instance kind of properties pages: a new one closes the one open for the same object.
constexpr int32_t kClavePropiedades = 18140;
constexpr char kPaginaPageProperties[] = "pageProperties3";
// "Element:" in the user's language.
constexpr char kPrefijoElemento[] = "{E5830}";

} // namespace

// The pointer is read when a page loads, so a page already loaded keeps its grid; a later call
// replaces the earlier maker.
void RegistraCreadorRejillaPropiedades(TCreadorRejillaPropiedades creador) {
    g_creador_rejilla = creador;
}

void TRejillaPropiedadesProvisional::OnCommand(TPDAUIEngineCommand& command) {
    const bool ok = command.name == "ok";
    if (!ok && !(command.name == "cancel")) {
        TRejillaPropiedades::OnCommand(command);
        return;
    }
    if (TPDAUIEngineElementPage* p = GetPage()) p->Close(ok ? 1 : 0);
}

TPageProperties3::TPageProperties3(TSarvikApp& app, TElementoGPS* object, int kind)
    : TPDAUIEngineElementPage(nullptr), app(app), object(object), kind(kind) {}

bool TPageProperties3::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                            const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A load from a node or a stream goes to the base alone and makes no grid here, so the other
    // methods test the pointers before use.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageProperties);
    lblTitle = BuscaElemento(*this, "lblTitle");
    lblCurrentElement = BuscaElemento(*this, "lblCurrentElement");
    btnTitleOk = BuscaElemento(*this, "btnTitleOk");
    boxTabButtons = BuscaElemento(*this, "boxTabButtons");
    sliderTabs = BuscaElemento(*this, "sliderTabs");
    grid = g_creador_rejilla ? g_creador_rejilla(app, object, kind) : nullptr;
    // Covers both a missing maker and one that returned null, so the lines below can use the grid
    // untested.
    if (!grid) grid = new TRejillaPropiedadesProvisional(object, kind);
    grid->continuation = &continuation;
    if (restore) {
        // The place goes in before the grid joins the page, and the flag is cleared so that one
        // saved place is used once.
        grid->SetLugar(saved);
        restore = false;
    }
    // The grid shows its own tabs.
    if (boxTabButtons) boxTabButtons->visible = 0;
    if (sliderTabs) sliderTabs->visible = 0;
    AddChild(grid);
    return loaded;
}

void TPageProperties3::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "load") {
        if (object && lblCurrentElement) {
            DString titulo;
            object->GetTitulo(titulo);
            ShowCurrentElement(titulo);
            RequestRelayout();
            RequestRepaint();
        }
        return;
    }
    // "ok" from outside the grid (a title button) does not end the request.
    if (command.name == "ok" || command.name == "tabButtonPressed") return;
    if (grid) grid->OnCommand(command);
}

void TPageProperties3::ShowCurrentElement(const DString& name) {
    if (!lblCurrentElement) return;
    // The name as the title splits it off ("Parent > Name") keeps a blank in front.
    auto Recorta = [](const DString& d) {
        const std::string t = d.c_str() ? d.c_str() : "";
        const size_t a = t.find_first_not_of(' ');
        // For " Lake 2 " the first other character is at 1 and the last at 6, so 6 characters
        // remain: "Lake 2". Blanks alone give an empty name, which hides the line.
        return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
    };
    const std::string nombre = Recorta(name);
    DString texto(engine ? engine->TranslateText(kPrefijoElemento) : DString("Element:"));
    texto << " " << nombre.c_str();
    PonTexto(lblCurrentElement, texto);
    const bool enTitulo = lblTitle && Recorta(lblTitle->label) == nombre;
    lblCurrentElement->visible = !nombre.empty() && !enTitulo ? 1 : 0;
}

void TPageProperties3::Unload() {
    if (grid) {
        // The grid is a child of the page, so its place is read before the base unloads the page.
        saved = grid->GetLugar();
        restore = true;
    }
    grid = nullptr;
    TPDAUIEngineElementPage::Unload();
}

void TPageProperties3::RefreshProperties() {
    if (!grid) return;
    TPDAUIEngineCommand refill(nullptr, "refill");
    grid->OnCommand(refill);
}

TPageInstanceKey TPageProperties3::GetInstanceKey() {
    // The object's address is the identity; the kind of request plays no part in it.
    return {kClavePropiedades, kInstanceCloseSameObject, object};
}

// ---- The application folder's own pages, by class name.

namespace {

template <class T> T Arg(const TArgsPagina& args, size_t i, T fallback) {
    if (i >= args.size()) return fallback;
    // Another stored type gives the fallback, with no conversion.
    if (const T* v = std::get_if<T>(&args[i])) return *v;
    return fallback;
}

TPDAUIEngineElementPage* CreaPropiedades(TSarvikApp& app, const TArgsPagina& args) {
    // The argument travels as an untyped pointer, so the cast back is right only if the caller
    // stored the address of the TElementoGPS itself.
    auto* objeto = static_cast<TElementoGPS*>(const_cast<void*>(Arg<const void*>(args, 0, nullptr)));
    auto* page = new TPageProperties3(app, objeto, int(Arg<int64_t>(args, 1, 0)));
    page->requestText = Arg<std::string>(args, 2, std::string()).c_str();
    if (const void* next = Arg<const void*>(args, 3, nullptr))
        page->continuation.Copia(static_cast<const TFuncEvent*>(next));
    return page;
}

} // namespace

namespace {

TPDAUIEngineElementPage* CreaAcercaDe(TSarvikApp& app, const TArgsPagina&) {
    return new TPageHelpAbout(app);
}

} // namespace

void RegistraPaginasAplicacion() {
    RegistraCreadorPagina("TPageProperties3", &CreaPropiedades);
    RegistraCreadorPagina("TPageHelpAbout", &CreaAcercaDe);
    RegistraPaginasDispositivo();
    RegistraPaginaTransparencia();
    RegistraPaginaEstadoUI();
    RegistraPaginasEditores();
}
