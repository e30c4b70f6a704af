// TPDAUIEngineElementRadioButton (tag "radiobutton"): a labelled choice, a round mark (the skin's radio
// images, or a drawn circle) beside its label. A release, or Return or Space on an unchecked one, checks it,
// unchecks the other radio buttons of its parent box and raises onCommand. The bitmaps belong to the page's
// resource cache. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

class TDibIG;

class TPDAUIEngineElementRadioButton : public TPDAUIEngineElement {
public:
    // The mark's side without a radio image, at skin scale 1.
    static constexpr int kDefaultMarkSize = 16;

    TPDAUIEngineElementRadioButton();
    // The element's load, then the three mark bitmaps by the skin's names.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Checks this radio button and unchecks its sibling radio buttons; repaints and raises onCommand.
    void Check();

    uint8_t checked = 0;
    TDibIG* radioImage = nullptr; // the resource cache's
    TDibIG* radioCheckedImage = nullptr;
    TDibIG* radioFocusImage = nullptr;
    float imageScale = 0.0f;
    uint8_t wordBreak = 0;
    int32_t maxLines = -1;

private:
    // The side of the mark: the radio image's height scaled, or fallback without one.
    int MarkSize(int fallback) const;
};
