// The attachment viewer page (see page_attachment_viewer.h).
#include "app/pages/files/page_attachment_viewer.h"

#include <climits>
#include <cmath>

#include "app/application/command_line.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/check_box.h"
#include "app/elements/zoomable_image_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/platform/sound_output.h"
#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "base/rich_text.h"
#include "model/interfaces/system_numbers.h"
#include "platform/system_services.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// Keeps a list of attachments and shows one at a time, as text, picture, sound or a file to open
// elsewhere. UpdateAttachment and Mueve change the list or the current index, and ShowCurrent then
// sets the boxes, buttons and title to match. A picture at a web address is handed to the download
// manager, whose end and error commands come back through OnCommand to ImagenLista. The zoom
// commands are handled first, by a free function that takes the page and its controls as
// parameters. Playing and opening go through a replaceable table of services.
constexpr char kPaginaPageAttachmentViewer[] = "pageAttachmentViewer";
constexpr char kImagenError[] = "commonError";

// The table is built on the first call and lasts until the program ends, so handing out a
// reference to it is sound.
const TServiciosAdjuntos& Defecto() {
    // The file goes to the program's sound output itself: the UI engine's sound hook plays only the
    // skin's interface sounds.
    static const TServiciosAdjuntos s{[](TSarvikApp& app, const char* file) {
                                          // A missing name or a muted engine means silence without
                                          // an error. With no engine there is no mute state to
                                          // ask, and the sound plays.
                                          if (!file || !*file || (app.engine && app.engine->GetSoundMute())) return;
                                          orvan_platform::PlaySoundFile(Utf8AUtf16(file),
                                                                        orvan_app_platform::kSoundFilename |
                                                                            orvan_app_platform::kSoundAsync);
                                      },
                                      [](TSarvikApp& app, const char* file, DString& error) {
                                          TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                                          if (!v) {
                                              error = "No viewer to open the file";
                                              return false;
                                          }
                                          return v->Abre_Fichero_Externo(file, error);
                                      }};
    return s;
}

// Not owned: a table set here must outlive its use. Null selects the default one.
const TServiciosAdjuntos* g_servicios = nullptr;

// A button shows a state as checked: a check box by its tick, anything else held pressed.
void Marca(TPDAUIEngineElement* e, bool on) {
    if (!e) return;
    if (auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(e))
        c->checked = on ? 1 : 0;
    else
        e->pressed = on ? 1 : 0;
}

bool EsDireccion(const DString& file) {
    return TStringNomFitx(file.c_str()).Es_URL_http();
}

} // namespace

// Arguments are taken by position, and each is used only if it is present and of the expected
// type; otherwise the field keeps the default from TAdjuntoArgs. The key may arrive as a pointer
// or as an integer.
TAdjuntoArgs LeeAdjunto(const TArgsPagina& a) {
    TAdjuntoArgs r;
    if (a.size() > 0 && std::holds_alternative<const void*>(a[0]))
        r.key = reinterpret_cast<intptr_t>(std::get<const void*>(a[0]));
    else if (a.size() > 0 && std::holds_alternative<int64_t>(a[0]))
        r.key = intptr_t(std::get<int64_t>(a[0]));
    if (a.size() > 1 && std::holds_alternative<std::string>(a[1])) r.file = std::get<std::string>(a[1]).c_str();
    if (a.size() > 2 && std::holds_alternative<std::string>(a[2])) r.text = std::get<std::string>(a[2]).c_str();
    if (a.size() > 3 && std::holds_alternative<int64_t>(a[3])) {
        const int64_t k = std::get<int64_t>(a[3]);
        // Values outside 32 bits are clamped because a plain cast could wrap onto a valid kind:
        // 4294967297 would become 1, but here it becomes INT32_MAX.
        r.kind = k < INT32_MIN ? INT32_MIN : k > INT32_MAX ? INT32_MAX : int32_t(k);
    }
    return r;
}

// Returns true when the name is one of the zoom commands, even if there is no image to act on, so
// the caller must stop there. This includes "load", which therefore does not reach the caller's
// own branches.
bool ComandoZoom(TPDAUIEngineElementPage& page, TPDAUIEngineCommand& command,
                 TPDAUIEngineElementImageZoomeableBox* image, TPDAUIEngineElement* lblZoom) {
    const DString& n = command.name;
    if (n == "load") {
        TSarvikApp::EnviaComando(&page, "refreshControls");
        // The layout comes before the fit, so that the zoom is worked out from the box's final
        // size. ShowCurrent and ImagenLista keep the same order.
        page.Relayout();
        if (image) image->ZoomToFit();
    } else if (n == "viewFull") {
        if (image) image->ZoomToFit();
    } else if (n == "viewOriginal") {
        if (image) image->ResetZoom();
    } else if (n == "zoomIn") {
        if (image) image->ZoomIn(command.y);
    } else if (n == "zoomOut") {
        if (image) image->ZoomOut(command.y);
    } else if (n == "refreshControls") {
        // The label shows the zoom as it is when this command arrives, so a change of zoom appears
        // only after another "refreshControls".
        if (lblZoom && image) {
            lblZoom->label = TextoZoom(image->zoom);
            lblZoom->RequestRelayout();
        }
    } else {
        return false;
    }
    return true;
}

void SetServiciosAdjuntos(const TServiciosAdjuntos* servicios) {
    g_servicios = servicios;
}

const TServiciosAdjuntos& ServiciosAdjuntos() {
    return g_servicios ? *g_servicios : Defecto();
}

// The percentage is cut, not rounded: 0.756 gives "75 %". An infinite or NaN zoom gives "0 %",
// because converting such a value to int is undefined.
DString TextoZoom(float zoom) {
    DString t;
    const double v = double(zoom) * 100.0;
    t << int(std::isfinite(v) ? std::trunc(v) : 0.0) << " %";
    return t;
}

// Both conditions must hold: a pointing device is present and the setting is on. Without an engine
// the answer is false.
bool MuestraBotonesZoom(TPDAUIEngine* engine) {
    if (!engine) return false;
    const bool puntero = engine->HasHardwareMouse() || engine->HasHardwareMouseTouchScreen();
    return puntero && bool(Config().UIPageMapShowZoomButtons);
}

TPageAttachmentViewer::TPageAttachmentViewer(TSarvikApp& app) : TPaginaDialogo(nullptr), app(app) {}

TPageAttachmentViewer::~TPageAttachmentViewer() = default;

// Callers pass both versions of a control and get the one this skin uses. Showing a button
// directly would bring back the one that Load hid.
TPDAUIEngineElement* TPageAttachmentViewer::Control(TPDAUIEngineElement* button, TPDAUIEngineElement* tool) const {
    return app.newStyleSkin ? tool : button;
}

bool TPageAttachmentViewer::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                 TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A node or a stream takes the base class's path, which skips the page's own binding and
    // toolbar set-up below.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageAttachmentViewer);
    // The context menu request comes back to OnCommand under this name.
    onContextMenuCommand = "showContextMenu";
    Enlaza({
        {"lblTitle", lblTitle},
        {"imgImage", imgImage},
        {"lblZoom", lblZoom},
        {"btnZoomIn", btnZoomIn},
        {"btnZoomOut", btnZoomOut},
        {"btnNext", btnNext},
        {"btnPrevious", btnPrevious},
        {"btnPlay", btnPlay},
        {"btnFull", btnFull},
        {"btnOriginal", btnOriginal},
        {"btnMarker", btnMarker},
        {"btnDelMark", btnDelMark},
        {"lblText", lblText},
        {"boxText", boxText},
        {"boxImage", boxImage},
        {"boxAudio", boxAudio},
        {"boxAttachment", boxAttachment},
        {"boxBody", boxBody},
        {"ctmContextMenu", ctmContextMenu},
        {"imgLoading", imgLoading},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });

    AnyadeHerramientas(
        {
            {&toolPrevious, "<", "previous", "commonLeft"},
            {nullptr, "{B1}", "cancel", "commonCancel"},
            {&toolPlay, "", "play", "tools/commonCommand2000"},
            {&toolFull, "", "viewFull", "commonImageFullSize"},
            {&toolOriginal, "", "viewOriginal", "commonImageOriginalSize"},
            {&toolMark, "", "markPoint", "markPoint"},
            {&toolDeletePoint, "", "deletePoint", ""},
        },
        usercontrolBottomBar);
    Muestra(toolDeletePoint, false);
    toolNext = AnyadeHerramienta(*this, usercontrolBottomBar, ">", "next", "commonRight");
    // One set of the four controls is the skin's: the other stays hidden.
    TPDAUIEngineElement* const botones[] = {btnPlay, btnFull, btnOriginal, btnMarker};
    TPDAUIEngineElement* const herramientas[] = {toolPlay, toolFull, toolOriginal, toolMark};
    for (TPDAUIEngineElement* e : app.newStyleSkin ? botones : herramientas)
        Muestra(e, false);
    // Both versions of the mark button start from the image box's own mode, which is the single
    // place where that state is kept.
    const bool marca = imgImage && imgImage->markMode;
    Marca(toolMark, marca);
    Marca(btnMarker, marca);
    const bool zoom = MuestraBotonesZoom(engine);
    Muestra(btnZoomIn, zoom);
    Muestra(btnZoomOut, zoom);
    // This has to come after the binding and the hiding above, since it sets the visibility of
    // those same controls. With an empty list it hides the four content boxes.
    ShowCurrent();
    Relayout();
    return loaded;
}

void TPageAttachmentViewer::SetBounds(int x, int y, int w, int h) {
    // The base class goes first so that the body has its new position and size before they are
    // measured.
    TPDAUIEngineElementPage::SetBounds(x, y, w, h);
    // Bounds can be set while the controls are unbound, for instance after Unload.
    if (!imgImage || !boxBody) return;
    // The image box lies over the body whatever the body holds.
    const TRectIG body = boxBody->GetScreenRect();
    const TRectIG here = GetScreenRect();
    // SetBounds wants coordinates relative to the parent, so the parent's screen origin is
    // subtracted: a body at 120 in a parent at 100 gives 20. An image without a parent is measured
    // from the page.
    const TRectIG parentRect = imgImage->parent ? imgImage->parent->GetScreenRect() : here;
    const int iw = boxBody->width - boxBody->padding.leftPixels;
    const int ih = boxBody->height - boxBody->padding.bottomPixels;
    // Padding larger than the body would give a negative size, so it stops at 0.
    imgImage->SetBounds(body.left - parentRect.left, body.top - parentRect.top, iw > 0 ? iw : 0, ih > 0 ? ih : 0);
}

void TPageAttachmentViewer::Paint(IDC& dc, int x, int y) {
    // The button is set from the mode at each paint, so it also follows a change that did not come
    // from "markPoint".
    if (imgImage) Marca(btnMarker, imgImage->markMode != 0);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

int TPageAttachmentViewer::OnMouseWheel(int x, int y, int amount) {
    if (ShowsImage() && imgImage) return imgImage->OnMouseWheel(x, y, amount);
    return 0;
}

// The range test covers the empty list, where current is -1.
bool TPageAttachmentViewer::ShowsImage() const {
    return current >= 0 && current < int(attachments.size()) && attachments[size_t(current)].kind == kImagen;
}

// Removal takes out each entry with the given key, or the whole list for key 0. Any other kind
// appends an entry, even if its key is already there.
void TPageAttachmentViewer::UpdateAttachment(intptr_t key, const DString& file, const DString& text, int32_t kind) {
    if (kind == kRetira) {
        // Going backwards keeps the indexes still to be visited valid after an erase.
        for (size_t i = attachments.size(); i-- > 0;)
            if (key == 0 || attachments[i].key == key) attachments.erase(attachments.begin() + long(i));
        // Removing the last entry closes the page, and the return keeps the code below from
        // updating a page that is closing.
        if (attachments.empty()) {
            current = -1;
            Close(0);
            return;
        }
        if (current < 0 || current >= int(attachments.size())) current = 0;
    } else {
        attachments.push_back(Attachment{key, file, text, kind});
        // The first attachment becomes the current one. Later ones leave the user where they are,
        // and only the total in the title grows, from "1/1" to "1/2".
        if (current < 0) current = 0;
    }
    ShowCurrent();
    Relayout();
    RequestRepaint();
}

void TPageAttachmentViewer::MuestraControles(bool play, bool image) {
    Muestra(Control(btnPlay, toolPlay), play);
    Muestra(Control(btnFull, toolFull), image);
    Muestra(Control(btnOriginal, toolOriginal), image);
    Muestra(Control(btnMarker, toolMark), image);
}

void TPageAttachmentViewer::ShowCurrent() {
    // With nothing to show, the content boxes are hidden and the title is left alone.
    if (current < 0 || current >= int(attachments.size())) {
        for (TPDAUIEngineElement* e : {boxText, boxImage, boxAudio, boxAttachment})
            Muestra(e, false);
        return;
    }
    // With a single attachment there is nowhere to move, so both versions of the arrows are
    // hidden.
    const bool varios = attachments.size() > 1;
    for (TPDAUIEngineElement* e : {btnNext, btnPrevious, toolNext, toolPrevious})
        Muestra(e, varios);
    const Attachment& a = attachments[size_t(current)];
    TPDAUIEngineElement* caja = nullptr;
    switch (a.kind) {
    case kTexto: {
        MuestraControles(false, false);
        if (lblText) {
            // For this kind, the file field names a text file, which is read and converted here;
            // the entry's own text goes into the title.
            TConversorTextoEnriquecido texto{TStringNomFitx(a.file.c_str())};
            lblText->label = texto.Texto();
            lblText->RequestRelayout();
        }
        caja = boxText;
        break;
    }
    case kImagen:
        MuestraControles(false, true);
        if (imgImage) {
            if (EsDireccion(a.file)) {
                // The picture on screen is this address's already: no second download.
                const bool mostrada = a.file == shownUrl && pendingDownloads == 0 && imgImage->imageBitmap;
                Muestra(imgLoading, !mostrada);
                Muestra(imgImage, mostrada);
                if (!mostrada && engine) {
                    // Clearing the old picture lets ImagenLista notice when a download ends
                    // without delivering one. The address is stored when the download is
                    // requested, not when it arrives, which is why the test above also needs
                    // pendingDownloads to be 0.
                    imgImage->imageBitmap = nullptr;
                    ++pendingDownloads;
                    shownUrl = a.file;
                    engine->downloadManager.Download(imgImage, a.file.c_str(), DString(), false);
                }
            } else {
                // The box now holds a local picture. If the address were kept, going back to it
                // would pass this picture off as the downloaded one.
                shownUrl = DString();
                Muestra(imgLoading, false);
                Muestra(imgImage, true);
                TDibIG* bmp = resources.GetFileBitmap(a.file.c_str());
                // The photo's EXIF record comes along: the mark point lives there.
                if (bmp && bmp->Es_Ok()) bmp->LeeOrientacion_Exif(TStringNomFitx(a.file.c_str()));
                // A file that is missing or cannot be read shows the error picture. That lookup
                // may also give null, hence the test before the reduction.
                if (!bmp || !bmp->Es_Ok()) bmp = resources.GetBitmap(kImagenError);
                if (bmp) bmp->ReduceImageSizeMax(kLadoMaximo, false);
                imgImage->imageBitmap = bmp;
                Relayout();
                imgImage->ZoomToFit();
            }
        }
        caja = boxImage;
        break;
    case kSonido:
        MuestraControles(true, false);
        caja = boxAudio;
        break;
    case kOtro:
        MuestraControles(true, false);
        caja = boxAttachment;
        break;
    default:
        // Stored but shown as nothing: what was on screen stays, the title included.
        return;
    }
    // Exactly one box matches, so showing the new one and hiding the other three happen in the
    // same pass.
    for (TPDAUIEngineElement* e : {boxText, boxImage, boxAudio, boxAttachment})
        Muestra(e, e == caja);
    if (lblTitle) {
        DString t;
        // The position counts from 1: the second of five reads "2/5", followed by the attachment's
        // text.
        t << (current + 1) << "/" << int(attachments.size()) << " " << a.text;
        lblTitle->label = t;
        lblTitle->RequestRelayout();
    }
}

// A step of 0 jumps to the last attachment. Other steps wrap round at both ends.
void TPageAttachmentViewer::Mueve(int step) {
    const int n = int(attachments.size());
    if (n == 0) return;
    if (step == 0)
        current = n - 1;
    else
        current = ((current + step) % n + n) % n;
    ShowCurrent();
    RequestRelayout();
    RequestRepaint();
}

void TPageAttachmentViewer::ImagenLista(bool ok) {
    // Downloads end in the order they were asked for: only the last one asked decides what shows.
    if (pendingDownloads > 0) --pendingDownloads;
    // With two downloads pending, the end of the first leaves the count at 1 and returns, so the
    // loading picture stays until the second ends.
    if (!imgImage || pendingDownloads > 0) return;
    // A download that failed shows the error picture rather than the loading one forever.
    if (!ok || !imgImage->imageBitmap) imgImage->imageBitmap = resources.GetBitmap(kImagenError);
    if (imgImage->imageBitmap) imgImage->imageBitmap->ReduceImageSizeMax(kLadoMaximo, false);
    Muestra(imgLoading, false);
    Muestra(imgImage, true);
    Relayout();
    imgImage->ZoomToFit();
    RequestRepaint();
}

void TPageAttachmentViewer::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // The zoom commands are tried first, and a true result ends the handling here.
    if (ComandoZoom(*this, command, imgImage, lblZoom)) return;
    if (n == "cancel") {
        Close(0);
    } else if (n == "previous") {
        Mueve(-1);
    } else if (n == "next") {
        Mueve(+1);
    } else if (n == "showPageInitialStepsEnd") {
        // Once the opening steps are over, the page moves to the last attachment in the list.
        Mueve(0);
    } else if (n == "play") {
        if (current < 0 || current >= int(attachments.size())) return;
        const Attachment& a = attachments[size_t(current)];
        if (a.kind == kSonido) {
            ServiciosAdjuntos().reproduce(app, a.file.c_str());
        } else if (a.kind == kOtro) {
            DString error;
            // A failed open only writes a line to the debug log; the user sees no message and the
            // page stays as it is.
            if (!ServiciosAdjuntos().abreExterno(app, a.file.c_str(), error) && !error.IsEmpty() && engine) {
                DString linea("Attachment not opened: ");
                linea << error;
                engine->DebugLog(linea.c_str(), 0);
            }
        }
    } else if (n == "markPoint") {
        if (!imgImage) return;
        // The image box holds the mode, and both button versions are then set from it, so they
        // agree whichever one was pressed.
        imgImage->markMode = imgImage->markMode ? 0 : 1;
        Marca(btnMarker, imgImage->markMode != 0);
        Marca(toolMark, imgImage->markMode != 0);
        RequestRelayout();
        RequestRepaint();
    } else if (n == "deletePoint") {
        if (imgImage && imgImage->imageBitmap) imgImage->imageBitmap->RemoveMarkPoint_Exif();
    } else if (n == "showContextMenu") {
        if (!app.engineInterface.CanShowContextMenu()) return;
        TPDAUIEngineElementPage* menu =
            CreaPagina(app, "TPageContextMenu", {int64_t(MENU_UNICO), int64_t(-1), int64_t(0)});
        TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
        app.MuestraPagina(menu, &reply, nullptr, false, false);
    } else if (n == kComandoActualizaAdjunto) {
        // The pointer is taken on trust to be a TArgsPagina, so a sender must pass that type; null
        // is ignored. The arguments are read during the call and are not needed afterwards.
        if (const auto* a = reinterpret_cast<const TArgsPagina*>(command.parametroNativo)) {
            const TAdjuntoArgs adjunto = LeeAdjunto(*a);
            UpdateAttachment(adjunto.key, adjunto.file, adjunto.text, adjunto.kind);
        }
    } else if (n == PDAUIEngineDownloadManager::kImageEndCommand) {
        ImagenLista(true);
    } else if (n == PDAUIEngineDownloadManager::kImageErrorCommand) {
        ImagenLista(false);
    } else {
        // Clearing the flag tells the sender that no branch here took the command.
        command.handled = 0;
    }
}

void TPageAttachmentViewer::Unload() {
    TPDAUIEngineElementPage::Unload();
    // The pointers are cleared so that the null tests in SetBounds, Paint and ImagenLista stop any
    // use of controls after unloading. The list and the current index are kept.
    lblTitle = lblZoom = btnZoomIn = btnZoomOut = btnNext = btnPrevious = btnPlay = btnFull = btnOriginal = btnMarker =
        btnDelMark = lblText = boxText = boxImage = boxAudio = boxAttachment = boxBody = ctmContextMenu = imgLoading =
            usercontrolBottomBar = nullptr;
    toolPrevious = toolPlay = toolFull = toolOriginal = toolMark = toolDeletePoint = toolNext = nullptr;
    imgImage = nullptr;
}
