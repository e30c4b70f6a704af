// TPageTranspOpacity ("pageTranspOpacity"): edits a transparency or opacity field of a data element in
// percent, with a slider and "less" and "more" buttons stepping by 2. The command executor opens it for the
// property lists' transparency command (4703). Made through the application's page makers; owned by the
// page stack once shown; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"

class TElementoGPS;
class TPDAUIEngineElementTrackBar;
class TSarvikApp;
class TUserControlBottomBar;

class TPageTranspOpacity : public TPDAUIEngineElementPage {
public:
    // The step of "less" and "more", in percent.
    static constexpr int kPaso = 2;
    // The field's stored scale: 0 to this.
    static constexpr int kEscala = 255;

    // field: the field edited (0: none); element: its owner, not owned; inverted: the field stores 255
    // minus the opacity.
    TPageTranspOpacity(TSarvikApp& app, int field, TElementoGPS* element, bool inverted);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Relayout() override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The stored value of a percent: p × 255 / 100 (integer division), or 255 minus that when inverted.
    static int ValorGuardado(int percent, bool inverted);
    // The percent of a stored value, rounded: the inverse of ValorGuardado.
    static int PorCientoDe(int stored, bool inverted);
    // Sets the percent: slider, value text and the element's field (an error shows in a message box).
    void SetPercent(int percent);
    int Value() const;

    TSarvikApp& app;
    TElementoGPS* element = nullptr; // not owned
    bool inverted = false;
    int32_t field = 0;
    DString valueText;
    TPDAUIEngineElement *pgbProgressBar = nullptr, *btnLess = nullptr, *btnMore = nullptr,
                        *TransparencyPercent = nullptr;
    TPDAUIEngineElementTrackBar* tkbTrackBar = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
};

// Registers the maker of "TPageTranspOpacity".
void RegistraPaginaTransparencia();
