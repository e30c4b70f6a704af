// TPageMenuChooseWithMap: a live map on which the user taps a point (or, in the bearing mode, a direction);
// the page shows the tapped point's street and, on "ok", uses it as its mode says: 0 navigate to it, 1 make
// it home, 2 keep it for the opener (the location chooser, the route planning page), 3 keep the bearing
// for the opener (the course and distance page). While it is shown the viewer is in its point-picking state
// (19, or 24 in the bearing mode); the page puts it back to the plain map however it leaves. Made by the
// command executor (commands 275 and 279) and by its openers; owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/dispatch_numbers.h"

class TGadgetVisor2D;
class TSarvikApp;

class TPageMenuChooseWithMap : public TPaginaDialogo {
public:
    static constexpr int kModoNavegar = 0;
    static constexpr int kModoCasa = 1;
    static constexpr int kModoPunto = 2;
    static constexpr int kModoRumbo = 3;
    // The viewer's map window states while the page is shown.
    static constexpr int kEstadoElegirPunto = 19;
    static constexpr int kEstadoElegirRumbo = 24;

    TPageMenuChooseWithMap(TSarvikApp& app, const DString& title, int mode);
    ~TPageMenuChooseWithMap() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Leaving the stack any way: the viewer goes back to the plain map if this page set its state and
    // nothing has put it back yet.
    void Unload() override;
    // The value handed by the engine's setter, kept in the page base.
    void SetValue(int value) { tagValue = value; }

    TSarvikApp& app;
    DString title;
    int32_t mode = kModoNavegar;
    // The picked point (modes 0 to 2), read by openers after "ok".
    TGeoCode point;
    // The picked bearing in whole degrees (mode 3), read by the opener after "ok".
    int32_t bearing = 0;

    TPDAUIEngineElement *boxGadgetVisor2D = nullptr, *lblTitle = nullptr, *lblPosition = nullptr, *btnZoomIn = nullptr,
                        *btnZoomOut = nullptr, *btnOk = nullptr, *btnCancel = nullptr, *btnAutoCenter = nullptr,
                        *usercontrolBottomBar = nullptr, *barOk = nullptr;
    TGadgetVisor2D* map = nullptr; // owned by boxGadgetVisor2D
    // The page put the viewer into its point-picking state and has not put it back.
    bool stateSet = false;

private:
    void LeaveState();
    void EnableOk(bool on);
    void CoordSelected();
    void Ok();
};
