// TPageAttachmentViewer: the files the engine attaches to GPS objects and queues for showing (texts,
// images on the device or at a web address, sounds, other files), one at a time with previous and next
// buttons that wrap around, zoom and mark-point tools for images and play for sounds and other files.
// Attachments arrive and are withdrawn by key while the page is open; the last withdrawal closes it. The
// application's attachment callback makes it and hands it every attachment; owned by the page stack; UI
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/application/page_makers.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TSarvikApp;
class TPDAUIEngineElementImageZoomeableBox;

// What the picture and attachment viewers ask of the rest of the program. The default table answers through
// the application (the program's sound output, the viewer's opener of other programs' files, which asks the
// user first); tests set their own (null restores the default).
struct TServiciosAdjuntos {
    void (*reproduce)(TSarvikApp& app, const char* file) = nullptr;
    // False with the reason when the file is not opened (refused, missing, no opener).
    bool (*abreExterno)(TSarvikApp& app, const char* file, DString& error) = nullptr;
};
void SetServiciosAdjuntos(const TServiciosAdjuntos* servicios);
const TServiciosAdjuntos& ServiciosAdjuntos();

class TPageAttachmentViewer : public TPaginaDialogo {
public:
    // Kinds of attachment; other values are stored and show nothing.
    static constexpr int32_t kTexto = 1, kImagen = 2, kSonido = 3, kOtro = 100;
    // The kind that withdraws attachments by key (key 0: all).
    static constexpr int32_t kRetira = -1;
    // Images are reduced to this many pixels on their longer side.
    static constexpr int kLadoMaximo = 2048;

    struct Attachment {
        intptr_t key = 0; // the engine's: attachments of one object share it
        DString file;     // a path, or an "http://" or "https://" address for images
        DString text;     // the caption
        int32_t kind = 0;
    };

    explicit TPageAttachmentViewer(TSarvikApp& app);
    ~TPageAttachmentViewer() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The box layout, then the image box over the body box.
    void SetBounds(int x, int y, int w, int h) override;
    // The mark button's check follows the image box's mark mode.
    void Paint(IDC& dc, int x, int y) override;
    // Wheel and pinch go to the image box while an image is shown; dropped otherwise.
    int OnMouseWheel(int x, int y, int amount) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;

    // Adds an attachment, or with kind -1 withdraws those of the key (all for key 0).
    void UpdateAttachment(intptr_t key, const DString& file, const DString& text, int32_t kind);
    // Shows the attachment at the current index.
    void ShowCurrent();
    // Whether the current attachment is an image.
    bool ShowsImage() const;

    TSarvikApp& app;
    std::vector<Attachment> attachments;
    int32_t current = -1;
    // The address whose picture the image box shows or is fetching, and the downloads not ended yet.
    DString shownUrl;
    int32_t pendingDownloads = 0;

    TPDAUIEngineElement *lblTitle = nullptr, *lblZoom = nullptr, *btnZoomIn = nullptr, *btnZoomOut = nullptr,
                        *btnNext = nullptr, *btnPrevious = nullptr, *btnPlay = nullptr, *btnFull = nullptr,
                        *btnOriginal = nullptr, *btnMarker = nullptr, *btnDelMark = nullptr, *lblText = nullptr,
                        *boxText = nullptr, *boxImage = nullptr, *boxAudio = nullptr, *boxAttachment = nullptr,
                        *boxBody = nullptr, *ctmContextMenu = nullptr, *imgLoading = nullptr,
                        *usercontrolBottomBar = nullptr;
    TPDAUIEngineElementImageZoomeableBox* imgImage = nullptr;
    // The bottom bar's tools.
    TPDAUIEngineElement *toolPrevious = nullptr, *toolPlay = nullptr, *toolFull = nullptr, *toolOriginal = nullptr,
                        *toolMark = nullptr, *toolDeletePoint = nullptr, *toolNext = nullptr;

private:
    // The play, fit, actual-size and mark controls of the skin's style.
    TPDAUIEngineElement* Control(TPDAUIEngineElement* button, TPDAUIEngineElement* tool) const;
    void MuestraControles(bool play, bool image);
    void Mueve(int step);
    void ImagenLista(bool ok);
};

// An attachment as its opener passes it: the key (an object or a number), file, text and kind; missing or
// mistyped arguments read as 0 or empty.
struct TAdjuntoArgs {
    intptr_t key = 0;
    DString file, text;
    int32_t kind = 0;
};
TAdjuntoArgs LeeAdjunto(const TArgsPagina& args);

// The zoom label's text: the zoom x 100, cut to an integer, and " %".
DString TextoZoom(float zoom);
// The zoom buttons show with a pointing device and the setting "UIPageMapShowZoomButtons".
bool MuestraBotonesZoom(TPDAUIEngine* engine);
// The picture and attachment viewers' zoom commands on their image box: "load" (the controls refreshed, the
// page laid out, the image fitted), "viewFull", "viewOriginal", "zoomIn", "zoomOut" (at the command's y)
// and "refreshControls" (the zoom label). False for any other command; a missing box or label does nothing.
bool ComandoZoom(TPDAUIEngineElementPage& page, TPDAUIEngineCommand& command,
                 TPDAUIEngineElementImageZoomeableBox* image, TPDAUIEngineElement* lblZoom);
