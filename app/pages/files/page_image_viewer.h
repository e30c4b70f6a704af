// TPageImageViewer: one picture full screen (a photo file, an SVG drawing, or an image at a web address
// downloaded in the background), fitted or at actual size, zoomed in steps or continuously, with the
// photo's EXIF mark point set or removed. The application's photo callback makes one per photo (they
// stack; a type-0 request closes them all); owned by the page stack; UI thread only (the download's
// completion is posted to it).
#pragma once

#include <memory>

#include "app/pages/dialogs/dialog_page.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"

class TDibIGurl;
class TSarvikApp;
class TPDAUIEngineElementImageZoomeableBox;

class TPageImageViewer : public TBasePostExecute, public TPaginaDialogo {
public:
    static constexpr int kLadoMaximo = 2048;

    TPageImageViewer(TSarvikApp& app, const DString& file, const DString& title);
    // Deletes the address image, which withdraws a download still pending.
    ~TPageImageViewer() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The mark tool's check follows the mark mode.
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // While a zoom button is held the page keeps the engine ticking.
    bool IsAnimating() override;
    void Unload() override;

    // The address image's completion, on the UI thread: the downloaded picture in, fitted.
    static void OnUrlImageRefreshed(TPageImageViewer* page);
    // Whether the file is a web address ("http://" or "https://").
    bool EsDireccion() const;

    TSarvikApp& app;
    DString title;
    DString file;
    std::unique_ptr<TDibIGurl> urlImage;
    TPDAUIEngineElement *lblTitle = nullptr, *imgImageBox = nullptr, *lblZoom = nullptr, *btnZoomIn = nullptr,
                        *btnZoomOut = nullptr, *ctmContextMenu = nullptr, *usercontrolBottomBar = nullptr,
                        *boxBody = nullptr, *toolMark = nullptr, *toolDeletePoint = nullptr;
    TPDAUIEngineElementImageZoomeableBox* imgImageZoomable = nullptr;
};
