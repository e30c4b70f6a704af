// TGadgetElementoGPSAutoPintable: a combo box whose value and list entries are values of one field of a data
// object, each drawn by the object itself (TElementoGPS::PintaPropiedad), so that the entries show drawn
// samples (colours, line styles, icons). The properties control makes it in code and fills its values.
// Owned by its parent box; the data object is not owned; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/combo_box.h"
#include "app/elements/user_control_host.h"
#include "base/vectors.h"
#include "model/fields/field_values.h"

class TElementoGPS;

class TGadgetElementoGPSAutoPintable : public TPDAUIEngineElementComboBox {
public:
    // Fields of this magnitude hold a value -1 that means "none" (shown as the text "{E54}").
    static constexpr int kMagnitudConNinguno = 14;
    static constexpr uint32_t kColorFondoMuestra = 0xFF00FF;

    TGadgetElementoGPSAutoPintable(TUserControlHost& app, TElementoGPS* object, int field);
    ~TGadgetElementoGPSAutoPintable() override;
    // The combo box's load, then its list's entries drawn by PaintItem.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The combo box without its text, then the object's current value drawn in the content (or "{E54}").
    void Paint(IDC& dc, int x, int y) override;
    // Draws entry index of the value list into the item's rectangle; answers 1. Answers 0, drawing nothing, for
    // a field whose values the object draws no sample of (a 3D model, a colour ramp): the list then shows the
    // entry's label.
    int PaintItem(IDC& dc, const TRectIG& rect, int index, bool selected, bool extra);
    // Whether the object draws a sample of this field's values.
    bool DrawsSamples() const;
    // The rectangle an entry is drawn in: 40 pixels narrower on each side (5 lower) for magnitude 14, else
    // 1 pixel on each side.
    TRectIG EntryRect(const TRectIG& item) const;

    TUserControlHost& app;
    TElementoGPS* object;
    int32_t field;
    VectorP<TValCampo> values{10, 10, true};

private:
    int Magnitude() const;
};
