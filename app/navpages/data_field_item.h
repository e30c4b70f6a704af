// TGadgetPolivalentDataItem: the element that shows the live value of one data field in any page (the
// data-field pages, the moving-map page's data bar, the destination, radars and trip computer pages). Pages
// make it in code with a field id and insert it in place of a placeholder box; when it is inserted it builds
// its content from the field id (a value label, a label over a progress bar, or a dedicated control: speed,
// compass, battery, satellites, next manoeuvre, profile charts, map scale ...), and on every paint it asks the
// engine for the field's value and puts the text, alarm colour and unit into that content. The host page
// decides the refresh rate by repainting.
//
// Owned by its parent box (its children by its own child list); UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/box.h"
#include "base/dstring.h"
#include "graphics/color.h"

class TSarvikApp;
class TValCampo;

class TGadgetPolivalentDataItem : public TPDAUIEngineElementBox {
public:
    // Fields with a content of their own.
    static constexpr int kCampoGrafica = 66;
    static constexpr int kCampoGraficaPropia = 339;
    static constexpr int kCampoSatelites = 379;
    // The coordinate system whose position text is a grid reference shown in four groups.
    static constexpr int kSistemaRejilla = 32;
    // Below this height (pixels) a progress field shows no bar.
    static constexpr int kAltoMinimoBarra = 32;

    TGadgetPolivalentDataItem(TSarvikApp& app, int field, bool large, int titleLabel);

    // The box part, then the content of the field (see the table in data_field_item.cpp).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Refresh, then the box's paint.
    void Paint(IDC& dc, int x, int y) override;
    // A point inside the gadget that hits no child hits the gadget.
    TPDAUIEngineElement* HitTest(int x, int y) override;
    // With an onContextMenuCommand: sets contextMenuPending and raises it at the press in page
    // coordinates; without one the press is not handled here.
    void OnContextMenu(int x, int y, bool& handled) override;

    // Reads the field's value and brings the content up to date (what Paint does before painting).
    void Refresh();
    // The units label the value's unit goes to, and the element it was found in; null when there is none.
    TPDAUIEngineElement* FindUnitsLabel(TPDAUIEngineElement** where) const;
    // A position text regrouped for the grid reference system: [0,3) [3,5) [5,10) [10,...) joined by blanks.
    static DString GroupGridReference(const DString& text);

    TSarvikApp& app;
    int32_t field;
    bool large;
    int32_t titleLabel;
    int32_t loadedBackgroundKind = 0;
    uint32_t loadedBackgroundColour = 0;
    bool contextMenuPending = false;
    // Relayouts started by a change of the units label's text (tests count them).
    int32_t unitRelayouts = 0;

private:
    void BuildContent();
    void BuildProgress();
    TPDAUIEngineElement* AddValueLabel(int lines, bool minimumIsFont);
    void RefreshProgress(const TValCampo& value, TColorIG colour);
};
