// The image viewer page (see page_image_viewer.h).
#include "app/pages/files/page_image_viewer.h"

#include <cstring>
#include <strings.h>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/zoomable_image_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/files/page_attachment_viewer.h"
#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "graphics/image_url.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Shows one picture, and Load picks the route by the kind of file: a web address goes to urlImage
// and arrives later through OnUrlImageRefreshed, an SVG goes to the plain image box, and other
// files go to the zoomable box. Commands are offered to the shared zoom handler first, then
// matched by name in OnCommand. Element pointers may be null, before Load binds them and again
// after Unload, so the methods test them before use.
constexpr char kPaginaPageImageViewer[] = "pageImageViewer";

// A null element is accepted because toolMark is null until Load has made the tools and again
// after Unload.
void MarcaImageViewer(TPDAUIEngineElement* e, bool on) {
    if (e) e->pressed = on ? 1 : 0;
}

// The cast relies on Load having stored this same page pointer in completion.value; the two must
// be changed together.
void FinDescarga(TFuncEventArgs* args) {
    TPageImageViewer::OnUrlImageRefreshed(static_cast<TPageImageViewer*>(args->value));
}

} // namespace

TPageImageViewer::TPageImageViewer(TSarvikApp& app, const DString& file, const DString& title)
    : TPaginaDialogo(nullptr), app(app), title(title), file(file) {}

TPageImageViewer::~TPageImageViewer() {
    // The address image withdraws its pending download as it goes, before the page's elements.
    urlImage.reset();
}

bool TPageImageViewer::EsDireccion() const {
    const char* f = file.c_str() ? file.c_str() : "";
    return strncasecmp(f, "http://", 7) == 0 || strncasecmp(f, "https://", 8) == 0;
}

bool TPageImageViewer::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                            const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the whole load, and none of the binding, tools
    // or picture setup below takes place.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageImageViewer);
    onContextMenuCommand = "showContextMenu";
    Enlaza({
        {"lblTitle", lblTitle},
        {"imgImageZoomable", imgImageZoomable},
        {"imgImageBox", imgImageBox},
        {"lblZoom", lblZoom},
        {"btnZoomIn", btnZoomIn},
        {"btnZoomOut", btnZoomOut},
        {"ctmContextMenu", ctmContextMenu},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxBody", boxBody},
    });

    AnyadeHerramientas(
        {
            {nullptr, "{B10}", "cancel", "commonGoBack"},
            {nullptr, "", "viewFull", "commonImageFullSize"},
            {nullptr, "", "viewOriginal", "commonImageOriginalSize"},
            {&toolMark, "", "markPoint", "markPoint"},
            {&toolDeletePoint, "", "deletePoint", "commonDetails"},
        },
        usercontrolBottomBar);
    Muestra(toolDeletePoint, false);

    // An empty title is replaced by a name taken from the file path.
    if (lblTitle) lblTitle->label = title.IsEmpty() ? DString(TStringNomFitx(file.c_str()).nom_fitx_ext()) : title;

    // The address test comes first, so an address ending in "svg" is still downloaded and not
    // looked up as a local drawing.
    if (EsDireccion()) {
        // A later Load reuses the image object and empties it before starting again.
        if (!urlImage) urlImage = std::make_unique<TDibIGurl>();
        urlImage->Vacia();
        // The completion is filled in before StartLoad, so a download that ends quickly already
        // finds its callback and its thread mode.
        urlImage->completion.callback = &FinDescarga;
        urlImage->completion.value = this;
        urlImage->completion.mode = TFuncEvent::kRunOnUiThread;
        urlImage->StartLoad(file.c_str(), nullptr);
        // The box gets a bare pointer while urlImage keeps ownership, so the image must outlive
        // its use by the box.
        if (imgImageZoomable) imgImageZoomable->imageBitmap = urlImage.get();
    } else if (strcasecmp(TStringNomFitx(file.c_str()).extension(), "svg") == 0) {
        Muestra(imgImageZoomable, false);
        Muestra(imgImageBox, true);
        if (imgImageBox) imgImageBox->imageBitmap = resources.GetFileBitmap(file.c_str());
    } else if (imgImageZoomable) {
        Muestra(imgImageBox, false);
        TDibIG* bmp = resources.GetFileBitmap(file.c_str());
        // The photo's EXIF record comes along: the mark point lives there.
        if (bmp) bmp->LeeOrientacion_Exif(TStringNomFitx(file.c_str()));
        // Reduced after the EXIF read, with kLadoMaximo (2048) as the limit.
        if (bmp) bmp->ReduceImageSizeMax(kLadoMaximo, false);
        imgImageZoomable->imageBitmap = bmp;
    }
    const bool zoom = MuestraBotonesZoom(engine);
    Muestra(btnZoomIn, zoom);
    Muestra(btnZoomOut, zoom);
    return loaded;
}

// Does nothing once the image is gone. If the elements were unloaded meanwhile, the image is still
// refreshed but there is no box to put it in. The layout is redone before ZoomToFit so that the
// fit works with the box's current size.
void TPageImageViewer::OnUrlImageRefreshed(TPageImageViewer* page) {
    if (!page || !page->urlImage) return;
    page->urlImage->Refresh();
    if (page->imgImageZoomable) {
        page->imgImageZoomable->imageBitmap = page->urlImage.get();
        page->Relayout();
        page->imgImageZoomable->ZoomToFit();
    }
    page->RequestRepaint();
}

void TPageImageViewer::Paint(IDC& dc, int x, int y) {
    // Copied at every paint, so the tool stays right even when the mark mode is changed by
    // something other than the "markPoint" command.
    if (imgImageZoomable) MarcaImageViewer(toolMark, imgImageZoomable->markMode != 0);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

int TPageImageViewer::OnMouseWheel(int x, int y, int amount) {
    return imgImageZoomable ? imgImageZoomable->OnMouseWheel(x, y, amount) : 0;
}

bool TPageImageViewer::IsAnimating() {
    // Any nonzero zoomDirection counts, whichever way the zoom goes; otherwise the base class
    // decides.
    return (imgImageZoomable && imgImageZoomable->zoomDirection != 0) || TPDAUIEngineElementPage::IsAnimating();
}

void TPageImageViewer::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // A command taken by the zoom handler ends here, so the names below are compared only for the
    // rest.
    if (ComandoZoom(*this, command, imgImageZoomable, lblZoom)) return;
    if (n == "markPoint") {
        if (!imgImageZoomable) return;
        imgImageZoomable->markMode = imgImageZoomable->markMode ? 0 : 1;
        MarcaImageViewer(toolMark, imgImageZoomable->markMode != 0);
        RequestRelayout();
        RequestRepaint();
    } else if (n == "deletePoint") {
        // The bitmap is tested as well as the box, since a file that gave no bitmap leaves it
        // null.
        if (imgImageZoomable && imgImageZoomable->imageBitmap) imgImageZoomable->imageBitmap->RemoveMarkPoint_Exif();
    } else if (n == "showContextMenu") {
        if (!app.engineInterface.CanShowContextMenu()) return;
        TPDAUIEngineElementPage* menu =
            CreaPagina(app, "TPageContextMenu", {int64_t(MENU_UNICO), int64_t(-1), int64_t(0)});
        TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
        app.MuestraPagina(menu, &reply, nullptr, false, false);
    } else if (n == "cancel") {
        Close(0);
    } else {
        // Clearing handled tells the caller that this page did not take the command.
        command.handled = 0;
    }
}

void TPageImageViewer::Unload() {
    TPDAUIEngineElementPage::Unload();
    // The base class has let go of the elements by now, so the pointers are cleared to keep later
    // calls, such as a download completion, from reaching them. urlImage is kept, and the next
    // Load can reuse it.
    lblTitle = imgImageBox = lblZoom = btnZoomIn = btnZoomOut = ctmContextMenu = usercontrolBottomBar = boxBody =
        toolMark = toolDeletePoint = nullptr;
    imgImageZoomable = nullptr;
}
