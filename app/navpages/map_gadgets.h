// The gadget the moving-map page makes for its data fields, in its least form: TGadgetPolivalentDataItem
// shows one data field's text as a label (its title, units and field pictures come with the data-field
// gadgets). The next-manoeuvre gadget is the element library's (app/elements/guidance_gadgets.h). Made by
// the map page in code; owned by their parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/guidance_gadgets.h"
#include "app/elements/label.h"

class TSarvikApp;

class TGadgetPolivalentDataItem : public TPDAUIEngineElementLabel {
public:
    TGadgetPolivalentDataItem(TSarvikApp& app, int field, bool large, int titleLabel);
    ~TGadgetPolivalentDataItem() override;
    // The field's current text ("--" while it has no value); then the label's paint.
    void Paint(IDC& dc, int x, int y) override;
    // The field's value as text; "--" when the engine gives none.
    DString FieldText();

    TSarvikApp& app;
    int32_t field;
    uint8_t large;
    int32_t titleLabel;
};
