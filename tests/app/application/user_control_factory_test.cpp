// Tests of the user-control factory: its 31 names, compared exactly, the classes they make, the plain
// control of a name whose class registers later, and the hook the UI engine calls.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/application/user_control_factory.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/compass.h"
#include "app/elements/map_scale.h"
#include "app/elements/user_controls.h"
#include "app/uiengine/core/element_factory.h"
#include "tests/app/application/executor_fixture.h"

namespace {

using executor_test::App;

// The names stand without their "usercontrol/" prefix, which the tests add. The order counts: the
// first test compares entry i with the factory's index i, so a new name has to go in at the same
// place here as in the factory, and the literal 31s of that test have to change with it.
const char* const kNames[] = {"usercontrolMapScale",
                              "usercontrolMaxVelocity",
                              "usercontrolMapInfoNext",
                              "usercontrolCompass",
                              "usercontrolFriends",
                              "usercontrolMapInfoCurrent",
                              "usercontrolPolivalentDataItem",
                              "usercontrolSatellites",
                              "usercontrolBattery",
                              "usercontrolGraficas_2011B",
                              "usercontrolDistNextRadar",
                              "usercontrolFriendChat",
                              "usercontrolVelocity",
                              "usercontrolVelocityBig",
                              "usercontrolMapStatus",
                              "usercontrolMapScaleOrStatus",
                              "usercontrolLanes",
                              "usercontrolRadarBar",
                              "usercontrolSignpost",
                              "usercontrolShowInMap",
                              "usercontrolSarvikAds",
                              "usercontrolProperties",
                              "usercontrolPageIndicator",
                              "usercontrolProfile",
                              "usercontrolProfileMain",
                              "usercontrolBluetooth",
                              "usercontrolANT",
                              "usercontrolAudio",
                              "usercontrolTriplog",
                              "usercontrolBattery3",
                              "usercontrolBottomBar"};

TEST(UserControlFactory, ExactlyTheThirtyOneNamesInOrder) {
    // An assertion that ends the test, so that the loop, which runs to a fixed 31, is not entered
    // with a factory of another size.
    ASSERT_EQ(NumeroUserControls(), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(std::string(NombreUserControl(i)), std::string("usercontrol/") + kNames[i]) << i;
    // The valid indexes are 0 to 30; the first one past the end and a negative one both give null
    // rather than a name.
    EXPECT_EQ(NombreUserControl(31), nullptr);
    EXPECT_EQ(NombreUserControl(-1), nullptr);
}

TEST(UserControlFactory, EveryNameMakesAControlOfItsTypeName) {
    for (const char* name : kNames) {
        const std::string full = std::string("usercontrol/") + name;
        // The caller owns the control it gets, hence the delete at the end of each round.
        TPDAUIEngineElementUserControl* c = App().CreateUserControlByName(full.c_str());
        ASSERT_NE(c, nullptr) << name;
        // The field keeps the full name and the method gives the part after the slash: for
        // "usercontrol/usercontrolLanes" they are that same text and "usercontrolLanes".
        EXPECT_STREQ(c->typeName.c_str(), full.c_str());
        EXPECT_STREQ(c->TypeName().c_str(), name);
        delete c;
    }
}

TEST(UserControlFactory, TheClassesOfThisProgram) {
    struct Case {
        const char* name;
        // A dynamic_cast needs its class at compile time, so each row carries its own check as a
        // lambda without captures, which converts to this plain function pointer. An object of a
        // derived class would pass too.
        bool (*is)(TPDAUIEngineElement*);
    };
    const Case cases[] = {
        {"usercontrol/usercontrolMapScale",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlMapScale*>(e); }},
        {"usercontrol/usercontrolCompass",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlCompass*>(e); }},
        {"usercontrol/usercontrolBattery",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlBattery*>(e); }},
        {"usercontrol/usercontrolBattery3",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlBattery3*>(e); }},
        {"usercontrol/usercontrolBottomBar",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlBottomBar*>(e); }},
        {"usercontrol/usercontrolMapScaleOrStatus",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlMapScaleOrStatus*>(e); }},
        {"usercontrol/usercontrolPageIndicator",
         [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlPageIndicator*>(e); }},
        {"usercontrol/usercontrolANT", [](TPDAUIEngineElement* e) { return !!dynamic_cast<TUserControlANT*>(e); }},
    };
    for (const Case& k : cases) {
        TPDAUIEngineElementUserControl* c = App().CreateUserControlByName(k.name);
        // A null control fails this check without being dereferenced; the cast below then gives
        // null as well and deleting null does nothing, so the remaining cases still run.
        EXPECT_TRUE(c && k.is(c)) << k.name;
        auto* own = dynamic_cast<TUserControlOrvan*>(c);
        // Addresses are compared, so a control holding a copy of the application would fail. The
        // cast to the host base comes first because a base part may lie at another address than
        // the whole object.
        EXPECT_TRUE(own && &own->app == static_cast<TUserControlHost*>(&App())) << "keeps the application";
        delete c;
    }
}

TEST(UserControlFactory, OtherNamesMakeNothing) {
    // Near misses: a lower-case b, the prefix with and without its slash, the name without its
    // prefix, a trailing space, a further path part and an empty text. The match is exact, with no
    // trimming or case folding.
    for (const char* name : {"usercontrol/usercontrolbattery", "usercontrol/", "usercontrol", "usercontrolBattery",
                             "usercontrol/usercontrolBattery ", "usercontrol/usercontrolBattery/x", ""}) {
        EXPECT_EQ(App().CreateUserControlByName(name), nullptr) << "'" << name << "'";
        EXPECT_EQ(HookCreaUserControl(&App(), name), nullptr) << name;
    }
    EXPECT_EQ(App().CreateUserControlByName(nullptr), nullptr);
    // The name is a valid one, so the null result comes from the missing context alone.
    EXPECT_EQ(HookCreaUserControl(nullptr, "usercontrol/usercontrolBattery"), nullptr);
}

TEST(UserControlFactory, LaterClassesRegisterTheirMakers) {
    // Static, so the lambda can count in it without a capture.
    static int made = 0;
    auto maker = [](TSarvikApp&) -> TPDAUIEngineElementUserControl* {
        ++made;
        auto* c = new TPDAUIEngineElementUserControl;
        c->typeName = "usercontrol/usercontrolLanes";
        // A mark to tell this control from the plain one, whose tag is 0 as the end of the test
        // checks.
        c->tagValue = 77;
        return c;
    };
    // A maker is accepted just for a name the factory already has; for another the call returns
    // false.
    EXPECT_FALSE(RegistraCreadorUserControl("usercontrol/usercontrolNothing", maker));
    ASSERT_TRUE(RegistraCreadorUserControl("usercontrol/usercontrolLanes", maker));
    TPDAUIEngineElementUserControl* c = App().CreateUserControlByName("usercontrol/usercontrolLanes");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tagValue, 77);
    // Registering did not run the maker; the single creation ran it once.
    EXPECT_EQ(made, 1);
    delete c;
    // A null maker takes the registration out again. It is not tied to an application object, so
    // without this later tests in the same process would get the marked control for this name.
    RegistraCreadorUserControl("usercontrol/usercontrolLanes", nullptr);
    c = App().CreateUserControlByName("usercontrol/usercontrolLanes");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tagValue, 0) << "back to the plain control";
    delete c;
}

// A page names a control by its type: the UI engine asks the hook the application installed.
TEST(UserControlFactory, PagesGetTheirControlsThroughTheEngineHook) {
    executor_test::RelojEngine engine;
    engine.application = &App();
    engine.hookContext = &App();
    // The hook has to be installed before the first CreateElement that names a user control.
    InstalaFactoriaUserControls(App(), engine);
    TPDAUIEngineElement* e = CreateElement(&engine, "usercontrol/usercontrolCompass");
    EXPECT_NE(dynamic_cast<TUserControlCompass*>(e), nullptr);
    // The id has to begin with the type name, and more may follow it. Without an element the text
    // is empty, the search finds nothing and the check fails without touching a null pointer.
    EXPECT_EQ(std::string(e ? e->id.c_str() : "").find("usercontrol/usercontrolCompass"), 0u);
    delete e;
    // The refusal of a wrongly cased name comes through the engine too, which puts no other
    // element in its place.
    EXPECT_EQ(CreateElement(&engine, "usercontrol/usercontrolbattery"), nullptr);
}

} // namespace
