// Shared by the element tests: an engine without a window (its platform answers are fixed) whose skin
// bitmaps come from tests/data/uiengine, and a plain element class.
#pragma once

#include <gtest/gtest.h>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/element.h"
#include "app/uiengine/element_base/page.h"
#include "test_support/windowless_engine.h"

namespace elementtest {

class BareEngine : public WindowlessEngine {
public:
    BareEngine() {
        skinsPath = ORVAN_TEST_DATA;
        skin.name = "uiengine";
        skin.defaultSkinName = "uiengine";
        skin.bitmapExtension = "bmp";
    }
};

// An element that paints nothing of its own, of the tag given.
class PlainElement : public TPDAUIEngineElement {
public:
    explicit PlainElement(const char* tag = "plain") { typeName = tag; }
};

// An engine with one page, and elements loaded into it.
class ElementTest : public ::testing::Test {
protected:
    void SetUp() override { page.Load(&engine, nullptr, nullptr); }
    // Loads e into the page with the attributes given as name, value pairs.
    void LoadInPage(TPDAUIEngineElement& e,
                    std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
        e.Load(&engine, &page, &page);
        for (const auto& a : attributes)
            e.SetAttribute(a.first, a.second);
    }

    BareEngine engine;
    TPDAUIEngineElementPage page{"pageTest"};
};

} // namespace elementtest
