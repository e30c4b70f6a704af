// Shared by the box and event tests: an engine whose clock, sounds and stop requests the test controls and
// records, a page that records the commands reaching it, and an element of fixed preferred size.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/element_fixture.h"

namespace boxtest {

class ClockEngine : public elementtest::BareEngine {
public:
    int64_t GetTime() override { return now; }
    void PlaySound(const char* name, int, int) override { sounds.push_back(name ? name : ""); }
    void Terminate(const char* reason) override { terminations.push_back(reason ? reason : ""); }
    int PostEngineCommand(const TPDAUIEngineCommand& command) override {
        posted.push_back(command);
        return 1;
    }

    int64_t now = 1000;
    std::vector<std::string> sounds;
    std::vector<std::string> terminations;
    std::vector<TPDAUIEngineCommand> posted;
};

// One command that reached the page.
struct Received {
    std::string name;
    int x = 0;
    int y = 0;
    int interval = 0;
    TPDAUIEngineElement* sender = nullptr;
};

class RecordingPage : public TPDAUIEngineElementPage {
public:
    RecordingPage() : TPDAUIEngineElementPage("pageBoxTest") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        received.push_back({command.name.c_str(), command.x, command.y, command.interval, command.sender});
    }
    std::vector<Received> received;
};

// An element whose preferred size is fixed.
class SizedElement : public TPDAUIEngineElement {
public:
    SizedElement(int w, int h, const char* tag = "sized") : preferredWidth(w), preferredHeight(h) { typeName = tag; }
    int GetPreferredHeight(int) override {
        RecomputeMarginsPaddings();
        return preferredHeight;
    }
    int GetPreferredWidth(int) override {
        RecomputeMarginsPaddings();
        return preferredWidth;
    }
    int preferredWidth;
    int preferredHeight;
};

class BoxTest : public ::testing::Test {
protected:
    void SetUp() override { page.Load(&engine, nullptr, nullptr); }
    // A box loaded into the page with the attributes given.
    TPDAUIEngineElementBox* MakeBox(std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
        auto* box = new TPDAUIEngineElementBox;
        for (const auto& a : attributes)
            box->SetAttribute(a.first, a.second);
        box->Load(&engine, &page, &page);
        owned.emplace_back(box);
        return box;
    }
    // A sized child added to box, with the attributes given.
    SizedElement* AddSized(TPDAUIEngineElementBox* box, int w, int h,
                           std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
        auto* c = new SizedElement(w, h);
        box->AddChild(c);
        for (const auto& a : attributes)
            c->SetAttribute(a.first, a.second);
        return c;
    }

    ClockEngine engine;
    RecordingPage page;
    std::vector<std::unique_ptr<TPDAUIEngineElementBox>> owned;
};

} // namespace boxtest
