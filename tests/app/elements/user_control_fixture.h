// Shared by the tests of the user controls and map gadgets: a host that answers set field values and
// records the commands and requests the controls make, an engine whose skin is the program's own (the
// build's data folder, skin "default", drawn by the skin generator) with a factory hook that makes the
// controls of this folder, and a page they load into.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/elements/bottom_bar.h"
#include "app/elements/compass.h"
#include "app/elements/map_scale.h"
#include "app/elements/user_control_host.h"
#include "app/elements/user_controls.h"
#include "app/uiengine/core/element_factory.h"
#include "model/commands/commands.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tests/app/elements/widget_fixture.h"

namespace controltest {

// Lets a test place a user control in a page and watch what it asks of the program. The test fills
// the host's answers, the control reads them through the host interface, and the host records each
// field read, command and request for later checks. The engine's creation hook has no parameter
// for a host, so MakeControl finds it through CurrentHost, which ControlTest sets before a test
// and clears after it. Controls are therefore to be made only between SetUp and TearDown, normally
// through Place, which also adds them to the page and gives them bounds.
class Host : public TUserControlHost {
public:
    bool ReadGlobalField(int field, TValCampo& value) override {
        // Recorded before the lookup, so reads of fields without an answer are listed too. Such a
        // read returns false and leaves the value untouched.
        reads.push_back(field);
        auto it = fields.find(field);
        if (it == fields.end()) return false;
        value.valor = it->second.valor;
        value.texto = it->second.texto;
        value.unidad = it->second.unidad;
        value.valido = it->second.valido;
        value.bitmap = it->second.bitmap;
        return true;
    }
    bool ReadGlobalFieldFormatted(int field, TValCampo& value, bool first, bool second) override {
        // Only the flags of the latest call for a field are kept. The read itself goes through
        // ReadGlobalField and so appears in reads as well.
        formatFlags[field] = {first, second};
        return ReadGlobalField(field, value);
    }
    bool RunCommandNumber(int command) override {
        // Nothing is executed; the number is noted and the command reported as accepted.
        commands.push_back(command);
        return true;
    }
    bool ScaleData(const TPointIG& p1, TPointIG& p2, DString& text) override {
        // The question is recorded even when scaleAnswer is false, in which case p2 and text stay
        // as the control passed them.
        scaleAsked = true;
        asked1 = p1;
        asked2 = p2;
        if (!scaleAnswer) return false;
        // Only x moves: with p1.x = 10 and the default span of 60, p2.x becomes 70, while p2.y
        // keeps the caller's value.
        p2.x = p1.x + scaleSpan;
        text = scaleText.c_str();
        return true;
    }
    bool GetElementTools(TVectorComandas& list, TElementoGPS*, uint32_t flags) override {
        toolFlags = flags;
        for (int c : tools)
            list.Anyade_Comanda(c);
        // An empty tools list doubles as the answer that there are none.
        return !tools.empty();
    }
    bool GetMapContextMenu(TVectorComandas& list, uint32_t, TElementoGPS*) override {
        // Counts every request, including those answered with an empty menu.
        ++contextMenus;
        for (int c : contextMenu)
            list.Anyade_Comanda(c);
        return !contextMenu.empty();
    }
    void SelectObject(TElementoGPS* object) override { selected = object; }
    int BadgeNumber(TElementoGPS*, int) override { return badge; }

    // A number field; a text field.
    void Set(int field, double v, const char* text = "") {
        // Starts from a fresh value, so setting a field again replaces the whole entry; members
        // other than number and text keep their initial state.
        TValCampo value;
        value.valor = v;
        value.texto = text;
        fields[field] = value;
    }

    std::map<int, TValCampo> fields;
    std::map<int, std::pair<bool, bool>> formatFlags;
    std::vector<int> reads;
    std::vector<int> commands;
    bool scaleAsked = false, scaleAnswer = true;
    int scaleSpan = 60;
    std::string scaleText = "500 m";
    TPointIG asked1{0, 0}, asked2{0, 0};
    std::vector<int> tools, contextMenu;
    uint32_t toolFlags = 0;
    int contextMenus = 0;
    TElementoGPS* selected = nullptr;
    int badge = 0;
};

// The text engine counting the repaints elements request.
class Engine : public widgettest::TextEngine {
public:
    // Counts in place of the inherited handling, so a test can check that a change asked for a
    // repaint.
    void RepaintElement(TPDAUIEngineElement*) override { ++repaints; }
    int repaints = 0;
};

// The static inside an inline function gives all test files that include this header the same
// single pointer. Returning a reference lets the fixture assign it.
inline Host*& CurrentHost() {
    static Host* host = nullptr;
    return host;
}

// The factory hook of these tests: the controls of this folder by type name.
inline TPDAUIEngineElement* MakeControl(TPDAUIEngineApplication*, const char* tag) {
    Host& h = *CurrentHost();
    struct Maker {
        const char* name;
        TPDAUIEngineElementUserControl* (*make)(Host&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and the table is
    // built once. A new control needs one more row here to be reachable by its tag.
    static const Maker kMakers[] = {
        {"usercontrol/usercontrolANT",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlANT(a); }},
        {"usercontrol/usercontrolAudio",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlAudio(a); }},
        {"usercontrol/usercontrolBattery",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlBattery(a); }},
        {"usercontrol/usercontrolBattery3",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlBattery3(a); }},
        {"usercontrol/usercontrolBluetooth",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlBluetooth(a); }},
        {"usercontrol/usercontrolDistNextRadar",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlDistNextRadar(a); }},
        {"usercontrol/usercontrolPageIndicator",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlPageIndicator(a); }},
        {"usercontrol/usercontrolProfile",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlProfile(a); }},
        {"usercontrol/usercontrolProfileMain",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlProfileMain(a); }},
        {"usercontrol/usercontrolBottomBar",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlBottomBar(a); }},
        {"usercontrol/usercontrolCompass",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlCompass(a); }},
        {"usercontrol/usercontrolMapScale",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlMapScale(a); }},
        {"usercontrol/usercontrolMapStatus",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlMapStatus(a); }},
        {"usercontrol/usercontrolMapScaleOrStatus",
         [](Host& a) -> TPDAUIEngineElementUserControl* { return new TUserControlMapScaleOrStatus(a); }},
    };
    // The whole tag must match, case included, so usercontrolBattery and usercontrolBattery3
    // cannot be confused whatever the row order.
    for (const Maker& m : kMakers)
        if (std::strcmp(m.name, tag) == 0) return m.make(h);
    return nullptr;
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the hook is installed and the page loaded, because MakeControl dereferences
        // this pointer without checking it.
        CurrentHost() = &host;
        engine.skinsPath = (std::string(ORVAN_DATA_DIR) + "/symbols/skins").c_str();
        engine.skin.name = "default";
        engine.skin.defaultSkinName = "default";
        engine.skin.bitmapExtension = "png";
        engine.createElementHook = &MakeControl;
        TPDAUIEngineElement::SetElementFactory(&CreateElement);
        page.Load(&engine, nullptr, nullptr);
        // The configuration is reached by reference and outlives the test, so these settings are
        // written again before each test to undo what an earlier one changed.
        TConfig& c = Config();
        c.BatteryType = 0;
        c.Map_Scale_Roler = 1;
        c.ProfileActivity = 0;
        c.AutoRouting = false;
    }
    void TearDown() override {
        // The host is a member of the fixture and is about to be destroyed; the shared pointer
        // must not outlast it.
        CurrentHost() = nullptr;
        engine.skin.svgImages = 0;
        engine.skin.scale = 1.0f;
    }
    // A control of the type made as a page does and loaded into the page at (x, y, w, h).
    template <class T> T* Place(const char* type, int x = 0, int y = 0, int w = 100, int h = 40) {
        // For example, type usercontrolCompass becomes usercontrol/usercontrolCompass, the form
        // listed in kMakers.
        std::string tag = std::string("usercontrol/") + type;
        TPDAUIEngineElement* e = CreateElement(&engine, tag.c_str());
        // The cast gives null both for an unknown tag and for a control of another class, so
        // either mistake fails the test with the type name.
        auto* control = dynamic_cast<T*>(e);
        EXPECT_NE(control, nullptr) << type;
        if (!control) {
            // The element has not been added to the page yet, so it is deleted here; deleting null
            // does nothing.
            delete e;
            return nullptr;
        }
        // Added before it gets its bounds, so the control already belongs to the page when it is
        // laid out.
        page.AddChild(control);
        control->SetBounds(x, y, w, h);
        return control;
    }

    // Members are destroyed in reverse order, so the page goes before the engine it was loaded
    // with and the host its controls refer to. Keep this order.
    Host host;
    Engine engine;
    widgettest::CommandPage page;
};

} // namespace controltest
