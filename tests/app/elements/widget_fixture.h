// Shared by the tests of the labels, buttons, check boxes and auto-fit labels: an engine whose text calls
// are recorded (and then answered by DejaVu Sans, registered also under the default face "arial"), a page
// that records the commands reaching it with their press flag, widgets loaded into that page, and a
// 16-bit canvas to paint them on. Skin bitmaps come from tests/data/uiengine (nine20, nine64, strip60).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/text/font_manager.h"
#include "test_support/rasterizer_test_canvas.h"

namespace widgettest {

inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One DrawText call.
struct DrawCall {
    std::string text;
    TRectIG rect;
    int flags = 0;
    int lines = 0;
    int size = 0;
    bool underline = false;
    TColorIG colour;
};

class TextEngine : public boxtest::ClockEngine {
public:
    TextEngine() {
        const bool ok = fontManager.RegisterFontFile(kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial");
        EXPECT_TRUE(ok);
    }
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth, int flags) override {
        ++measures;
        if (tooLarge) return TSizeIG(100000, 100000);
        return boxtest::ClockEngine::MeasureText(font, text, maxWidth, flags);
    }
    int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect, int flags,
                    int maxLines) override {
        fits.push_back({text.c_str(), rect, flags, maxLines, font.size, font.underline, TColorIG()});
        if (cannotFit) return font.size; // as a renderer that cannot fit answers
        return boxtest::ClockEngine::FitFontSize(font, text, rect, flags, maxLines);
    }
    bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour, const TColorIG* background,
                  const DString& text, TRectIG& rect, int flags, int maxLines) override {
        draws.push_back({text.c_str(), rect, flags, maxLines, font.size, font.underline, colour});
        return boxtest::ClockEngine::DrawText(dc, font, colour, background, text, rect, flags, maxLines);
    }
    int measures = 0;
    bool tooLarge = false; // every text measures larger than any element
    bool cannotFit = false;
    std::vector<DrawCall> fits;
    std::vector<DrawCall> draws;
};

// One command that reached the page.
struct Command {
    std::string name;
    int fromPress = 0;
    TPDAUIEngineElement* sender = nullptr;
};

class CommandPage : public TPDAUIEngineElementPage {
public:
    CommandPage() : TPDAUIEngineElementPage("pageWidgetTest") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        commands.push_back({command.name.c_str(), command.fromPress, command.sender});
    }
    std::vector<Command> commands;
};

// A canvas of w x h filled with white.
struct Canvas {
    rastertest::DispositivoDe<> device;
    Canvas(int w, int h) : device(w, h, TColorIG(255, 255, 255)) {
        device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
    }
    uint16_t at(int x, int y) const { return device.at(x, y); }
    // The bounding box of the pixels of one colour (RGB565) within [left, right) x [top, bottom); empty when none.
    TRectIG BoundsOf(uint16_t colour, const TRectIG& within) const {
        TRectIG r(within.right, within.bottom, within.left, within.top);
        for (int y = within.top; y < within.bottom; ++y)
            for (int x = within.left; x < within.right; ++x)
                if (at(x, y) == colour) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r.left < r.right ? r : TRectIG(0, 0, 0, 0);
    }
    // Pixels other than white outside rect.
    int InkOutside(const TRectIG& rect) const {
        int n = 0;
        for (int y = 0; y < device.h; ++y)
            for (int x = 0; x < device.w; ++x)
                if (!RectContainsPoint(rect, x, y) && at(x, y) != 0xFFFF) ++n;
        return n;
    }
};

constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kGreen565 = 0x07E0;
constexpr uint16_t kBlue565 = 0x001F;
constexpr uint16_t kWhite565 = 0xFFFF;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { page.Load(&engine, nullptr, nullptr); }
    void TearDown() override {
        engine.skin.scale = 1.0f;
        engine.skin.rtl = 0;
    }
    // A widget of type T made, given the attributes and loaded into the page, then placed at (x, y, w, h).
    template <class T>
    T* Make(std::initializer_list<std::pair<const char*, const char*>> attributes, int x = 0, int y = 0, int w = 100,
            int h = 30) {
        auto* e = new T;
        for (const auto& a : attributes)
            e->SetAttribute(a.first, a.second);
        page.AddChild(e);
        e->SetBounds(x, y, w, h);
        return e;
    }
    // Names of the commands the page received.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& c : page.commands)
            out.push_back(c.name);
        return out;
    }

    TextEngine engine;
    CommandPage page;
};

} // namespace widgettest
