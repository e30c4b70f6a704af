// TPDAUIEngineElementSeparator (tag "separator"): the thin divider between entries of menus, tool bars and
// lists. It always draws the skin's "commonSeparatorBackground" image as its background (whatever a page or
// style set) and its border; it has no pressed, focus, hover or disabled look. Menus do not select it and
// the tool bar moves it into and out of its overflow menu like an item.
//
// The bitmap belongs to the page's resource cache. Owned by its parent box; UI thread only.
#pragma once

#include "app/uiengine/element_base/element.h"

class TPDAUIEngineElementSeparator : public TPDAUIEngineElement {
public:
    // The skin image every separator draws.
    static constexpr const char* kBackgroundImage = "commonSeparatorBackground";

    TPDAUIEngineElementSeparator();

    // The element's load, then the normal background becomes the skin image (without a bitmap when the
    // skin lacks it).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
};
