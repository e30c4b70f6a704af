// Tests of the inline frame (pages shown inside it by the engine, replaced, closed at its next paint), the
// auto-hide box (hidden by its own timer on engine time) and the canvas's state pairs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/auto_hide_box.h"
#include "app/elements/canvas.h"
#include "app/elements/inline_frame.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using boxtest::BoxTest;

// A page hosted in a frame: records its commands and its deletion.
class HostedPage : public TPDAUIEngineElementPage {
public:
    HostedPage(std::vector<std::string>* log, const char* name) : TPDAUIEngineElementPage(name), log(log) {}
    ~HostedPage() override { log->push_back(std::string("deleted ") + pageName.c_str()); }
    void OnCommand(TPDAUIEngineCommand& command) override {
        log->push_back(std::string(pageName.c_str()) + " got " + command.name.c_str());
    }
    std::vector<std::string>* log;
};

// The outer page notes what climbs out of the frame into the log as well.
class OuterPage : public boxtest::RecordingPage {
public:
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (log) log->push_back(std::string("outer got ") + command.name.c_str());
        boxtest::RecordingPage::OnCommand(command);
    }
    std::vector<std::string>* log = nullptr;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        outer.log = &log;
        outer.Load(&engine, nullptr, nullptr);
        frame = static_cast<TPDAUIEngineElementIFrame*>(CreateElement(&engine, "iframe"));
        ASSERT_NE(frame, nullptr);
        frame->SetAttribute("innerPageName", "pageMap");
        outer.AddChild(frame);
        outer.SetBounds(0, 0, 200, 150);
    }

    std::vector<std::string> log; // outlives the pages, which note their deletion in it
    boxtest::ClockEngine engine;
    OuterPage outer;
    TPDAUIEngineElementIFrame* frame = nullptr;
};

TEST_F(FrameTest, FactoryMakesTheFrameWithItsDefaults) {
    EXPECT_EQ(std::string(frame->typeName.c_str()), "iframe");
    EXPECT_EQ(std::string(frame->GetAttribute("innerPageName").c_str()), "pageMap");
    EXPECT_EQ(frame->flex, 1);
    EXPECT_EQ(frame->border[kStateNormal].width, 0);
    EXPECT_EQ(frame->layout, kLayoutVertical);
}

TEST_F(FrameTest, ShowPageInTheFrameLoadsAndLaysThePageOutInIt) {
    auto* inner = new HostedPage(&log, "pageMap");
    engine.ShowPage(inner, frame, false);
    EXPECT_EQ(frame->InnerPage(), inner);
    EXPECT_EQ(inner->parent, frame);
    EXPECT_EQ(inner->GetPage(), &outer);
    EXPECT_EQ(log, (std::vector<std::string>{"pagemap got load"}));
    // The frame fills the outer page; the page relays itself out through the frame.
    inner->Relayout();
    EXPECT_EQ(inner->width, frame->width);
    EXPECT_EQ(inner->height, frame->height);
    EXPECT_GT(inner->height, 0);
}

TEST_F(FrameTest, SecondPageReplacesTheFirstAfterItsCloseCommandReachesTheParent) {
    auto* first = new HostedPage(&log, "pageFirst");
    engine.ShowPage(first, frame, false);
    first->closeCommand.name = "firstClosed";
    first->result = 1;
    const void* firstAddress = first;
    log.clear();
    auto* second = new HostedPage(&log, "pageSecond");
    engine.ShowPage(second, frame, false);
    EXPECT_EQ(log, (std::vector<std::string>{"outer got firstClosed", "deleted pagefirst", "pagesecond got load"}));
    ASSERT_FALSE(outer.received.empty());
    EXPECT_EQ(static_cast<const void*>(outer.received.back().sender), firstAddress); // compared, never read
    EXPECT_EQ(frame->GetChildCount(), 1);
    EXPECT_EQ(frame->InnerPage(), second);
}

TEST_F(FrameTest, PageClosedInTheFrameIsGoneAtTheNextPaintWithItsReferences) {
    auto* inner = new HostedPage(&log, "pageMap");
    engine.ShowPage(inner, frame, false);
    auto* element = new elementtest::PlainElement;
    inner->AddChild(element);
    // The hosted page's elements keep their references in the outermost page.
    outer.focused = element;
    outer.hovered = element;
    outer.mouseTarget = inner;
    inner->Close(0);
    EXPECT_EQ(frame->InnerPage(), inner); // still there until painted
    rastertest::DispositivoDe<> device(200, 150, TColorIG(255, 255, 255));
    frame->Paint(device.dc, 0, 0);
    EXPECT_EQ(frame->InnerPage(), nullptr);
    EXPECT_EQ(frame->GetChildCount(), 0);
    EXPECT_EQ(log.back(), "deleted pagemap");
    EXPECT_EQ(outer.focused, nullptr);
    EXPECT_EQ(outer.hovered, nullptr);
    EXPECT_EQ(outer.mouseTarget, nullptr);
}

TEST_F(FrameTest, ChildThatIsNotAPageLeavesWithoutACloseCommand) {
    auto* plain = new elementtest::PlainElement;
    frame->AddChild(plain);
    EXPECT_EQ(frame->InnerPage(), nullptr);
    auto* inner = new HostedPage(&log, "pageMap");
    engine.ShowPage(inner, frame, false); // the plain child leaves first
    EXPECT_EQ(frame->GetChildCount(), 1);
    EXPECT_EQ(frame->InnerPage(), inner);
    frame->RemoveChild(plain); // no longer a child: ignored
    EXPECT_EQ(frame->GetChildCount(), 1);
}

TEST_F(BoxTest, AutoHideBoxShownForItsIntervalIsHiddenAfterTenTicks) {
    engine.pages.Inserta(&page);
    auto* box = static_cast<TPDAUIEngineElementAutoHideBox*>(CreateElement(&engine, "autohidebox"));
    ASSERT_NE(box, nullptr);
    page.AddChild(box);
    EXPECT_FALSE(box->visible);
    EXPECT_EQ(box->timerInterval, 1000u);
    box->visible = 1;
    box->StartTimer();
    for (int tick = 1; tick <= 9; ++tick) {
        engine.now += 100;
        engine.OnTimer();
        EXPECT_TRUE(box->visible) << "tick " << tick;
    }
    engine.now += 101; // a tick past the whole second (the timer fires strictly after its interval)
    engine.OnTimer();
    EXPECT_FALSE(box->visible);
    EXPECT_FALSE(box->timerRunning);
    engine.pages.Elimina_Ptr(&page);
}

TEST_F(BoxTest, AutoHideBoxKeepsTheHeightItsParentGivesIt) {
    auto* box = static_cast<TPDAUIEngineElementAutoHideBox*>(CreateElement(&engine, "autohidebox"));
    box->SetAttribute("minimumHeight", "10");
    box->SetAttribute("marginTop", "3");
    page.AddChild(box);
    box->AddChild(new boxtest::SizedElement(20, 40));
    box->SetBounds(0, 5, 100, 60);
    box->RequestRelayout();
    EXPECT_EQ(box->height, 60);
    EXPECT_EQ(box->top, 5);
    EXPECT_EQ(box->minimumHeight, 10);
    EXPECT_EQ(box->margin.topPixels, 3);
}

// Canvas states: each state's background is its own colour; the pixel in the middle tells which one shows.
TEST_F(BoxTest, CanvasPaintsTheStateItsFlagsChoose) {
    struct Case {
        bool enabled, pressed, hovered;
        TColorIG expected;
    } cases[] = {
        {true, false, false, TColorIG(255, 0, 0)}, {true, true, false, TColorIG(0, 255, 0)},
        {true, false, true, TColorIG(0, 0, 255)},  {false, true, false, TColorIG(0, 0, 0)},
        {false, false, true, TColorIG(0, 0, 0)},   {false, true, true, TColorIG(0, 0, 0)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPDAUIEngineElement> canvas(CreateElement(&engine, "canvas"));
        ASSERT_NE(canvas, nullptr);
        canvas->SetAttribute("background", "#ff0000");
        canvas->SetAttribute("backgroundPressed", "#00ff00");
        canvas->SetAttribute("backgroundHover", "#0000ff");
        canvas->SetAttribute("backgroundDisabled", "#000000");
        canvas->Load(&engine, &page, &page);
        canvas->SetBounds(2, 2, 10, 10);
        canvas->enabled = c.enabled;
        canvas->pressed = c.pressed;
        page.hovered = c.hovered ? canvas.get() : nullptr;
        rastertest::DispositivoDe<> device(16, 16, TColorIG(255, 255, 255));
        canvas->Paint(device.dc, 0, 0);
        EXPECT_EQ(device.at(6, 6), c.expected.Col16bits_565())
            << "enabled " << c.enabled << " pressed " << c.pressed << " hovered " << c.hovered;
        EXPECT_EQ(device.at(0, 0), TColorIG(255, 255, 255).Col16bits_565());
        canvas->Detach();
    }
}

} // namespace
