// Small pages of the map screen:
//   TPageSpeedAlert ("pageSpeedAlert"): the popup that warns that the speed is above the limit, a fixed image
//     ("pageSpeedAlertImage.png" of the program's internal symbols, else the layout's); opened and closed by
//     the speed limit control.
//   TPageWhereIAm ("pageWhereIAm"): the address and coordinates of the current position over a small map view
//     (command 188).
//   TPageTrackGraph ("pageTrackGraph"): the profile chart of one track or route on a page of its own, with the
//     chart's zoom-axis choices in its tools menu (commands 755 and 865).
// Made through the application's page makers; owned by the page stack once shown; UI thread only.
#pragma once

#include <memory>

#include "app/uiengine/element_base/page.h"
#include "graphics/dib.h"
#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TGadgetVisor2D;
class TSarvikApp;
class TTrackRutaBase;
class TUserControlBottomBar;
class TUserControlGraficas_2011B;
class TGeoCode;

class TPageSpeedAlert : public TPDAUIEngineElementPage {
public:
    static constexpr char kImagen[] = "pageSpeedAlertImage.png";

    explicit TPageSpeedAlert(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    // The image's path: the program's folder, "symbols", "internal", kImagen.
    static DString ImagePath();

    ~TPageSpeedAlert() override;

    TSarvikApp& app;
    TPDAUIEngineElement* imbImage = nullptr;
    // The program's alert image when it was read (the image box shows it; the page's own, freed after its
    // elements).
    std::unique_ptr<TDibIG> image;
};

class TPageWhereIAm : public TPDAUIEngineElementPage {
public:
    // The map window's state while the page shows (TEnumEstadoWinMapa).
    static constexpr int kEstadoMapa = 20;
    static constexpr char kSeparador[] = ", ";

    explicit TPageWhereIAm(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Country, city and street joined by ", ", empty parts left out.
    static DString Address(const TGeoCode& geocode);

    TSarvikApp& app;
    TPDAUIEngineElement* boxVisor2D = nullptr;
    TPDAUIEngineElement* lblCurrentAddress = nullptr;
    TPDAUIEngineElement* lblCoordinates = nullptr;
    TGadgetVisor2D* visor = nullptr; // a child of boxVisor2D
};

class TPageTrackGraph : public TPDAUIEngineElementPage {
public:
    // The tools menu's flags and the context menu's kind.
    static constexpr uint32_t kFlagsHerramientas = 0x2000;

    TPageTrackGraph(TSarvikApp& app, TTrackRutaBase* track);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    TTrackRutaBase* track = nullptr; // not owned
    TPDAUIEngineElement* lblTitle = nullptr;
    TPDAUIEngineElement* boxContainer = nullptr;
    TPDAUIEngineElement* ctmContextMenu = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TUserControlGraficas_2011B* chart = nullptr; // a child of boxContainer
};

// Registers the makers of these pages ("TPageSpeedAlert", "TPageWhereIAm", "TPageTrackGraph").
void RegistraPaginasMapa();
