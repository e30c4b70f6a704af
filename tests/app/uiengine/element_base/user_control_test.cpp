// Tests of the user control: where its content comes from (the page's graft, its compiled file, its
// description), which id and class it keeps, its record, its copies, and a control without any file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_fixture.h"
#include "app/uiengine/element_base/user_control.h"
#include "base/memory_file.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using recordtest::ChildIds;
using recordtest::kWriteBinary;
using recordtest::Saved;

using test_support::Spit;
using test_support::TempFolder;

// Replaces the engine's message box by a list, so a test can count what the user would have been
// told and compare the wording, caption first, with no window to close.
class MessageEngine : public boxtest::ClockEngine {
public:
    bool ShowErrorMessage(const char* text, const char* caption) override {
        messages.push_back(std::string(caption) + ": " + text);
        return true;
    }
    std::vector<std::string> messages;
};

// The application's factory hook: a plain user control of the tag asked for.
TPDAUIEngineElement* MakeControl(TPDAUIEngineApplication*, const char* tag) {
    auto* control = new TPDAUIEngineElementUserControl;
    // The whole tag replaces the plain "usercontrol" of a new control, because the part behind its
    // slash is the name its files are looked up by.
    control->typeName = tag;
    return control;
}

class UserControlTest : public ::testing::Test {
protected:
    // The folder, the skin's name and the hook are set before page.Load, so the page is tied to an
    // engine that can already find files and create controls. The name "skin" must match the
    // subfolder that Write fills.
    void SetUp() override {
        engine.skinsPath = folder.Root().c_str();
        engine.skin.name = "skin";
        engine.skin.defaultSkinName = "skin";
        engine.createElementHook = &MakeControl;
        TPDAUIEngineElement::SetElementFactory(&CreateElement); // clones are made through it
        page.Load(&engine, nullptr, nullptr);
    }
    void Write(const std::string& name, const std::string& bytes) { Spit(folder.Path("skin/" + name), bytes); }
    // A control of the type, made by code and loaded into the page.
    TPDAUIEngineElementUserControl* LoadByCode(const char* type, const char* id = "", const char* className = "") {
        // Id and class are set before AddChild, because the page is already loaded and adding the
        // control makes it read its files at once. The page owns the control from then on, so the
        // returned pointer ends with RemoveChild.
        auto* control = new TPDAUIEngineElementUserControl;
        // For the type usercontrolBar this gives "usercontrol/usercontrolBar"; TypeName cuts it
        // back to "usercontrolBar", the base name of usercontrolBar.xml and usercontrolBar.qpage.
        control->typeName = std::string("usercontrol/").append(type).c_str();
        control->id = id;
        control->className = className;
        page.AddChild(control);
        return control;
    }
    // The compiled file of a control read from the description text.
    std::string CompiledControl(const char* type, const char* description) {
        // The description stays in the skin folder after the call. A test that wants another text
        // for the same type must write it afterwards.
        Write(std::string(type) + ".xml", description);
        TPDAUIEngineElementUserControl* control = LoadByCode(type);
        const std::string bytes = Saved(*control);
        page.RemoveChild(control); // deletes it
        return bytes;
    }

    MessageEngine engine;
    TempFolder folder;
    TPDAUIEngineElementPage page{"pageHost"};
};

TEST_F(UserControlTest, TypeNameIsWhatFollowsTheFirstSlash) {
    TPDAUIEngineElementUserControl control;
    EXPECT_STREQ(control.typeName.c_str(), "usercontrol");
    EXPECT_STREQ(control.TypeName().c_str(), "usercontrol");
    // Two slashes show that the cut is at the first one: the answer is "usercontrolBattery/x", not
    // "x". Without a slash the whole name is the answer.
    control.typeName = "usercontrol/usercontrolBattery/x";
    EXPECT_STREQ(control.TypeName().c_str(), "usercontrolBattery/x");
}

TEST_F(UserControlTest, GraftedNodeIsNotReadAgain) {
    Write("pageMain.xml", "<page><usercontrol type=\"usercontrolBattery\" id=\"bat\"/></page>");
    Write("usercontrolBattery.xml", "<usercontrol><box id=\"fromXml\"/></usercontrol>");
    // Were the control to read its own files, it would prefer this one.
    Write("usercontrolBattery.qpage", CompiledControl("usercontrolCompiled", "<usercontrol><box id=\"fromQpage\"/>"
                                                                             "</usercontrol>"));
    TPDAUIEngineElementPage main("pageMain");
    ASSERT_TRUE(main.LoadPage(&engine, nullptr, "pageMain"));
    ASSERT_EQ(main.GetChildCount(), 1);
    auto* control = dynamic_cast<TPDAUIEngineElementUserControl*>(main.ChildAt(0));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->expanded, 1);
    // Both files hold one box with a different id, so the id tells which was read: "fromQpage"
    // here would mean that the control had opened its files after the graft.
    EXPECT_EQ(ChildIds(*control), std::vector<std::string>{"fromXml"});
}

TEST_F(UserControlTest, ControlMadeByCodePrefersItsCompiledFileThenItsDescription) {
    const std::string compiled =
        CompiledControl("usercontrolSpeed", "<usercontrol label=\"compiled\"><box id=\"c\"/></usercontrol>");
    Write("usercontrolSpeed.qpage", compiled);
    // Overwrites the description CompiledControl left, so the two files differ in label and child
    // and the checks can tell them apart.
    Write("usercontrolSpeed.xml", "<usercontrol label=\"xml\"><box id=\"x\"/></usercontrol>");
    TPDAUIEngineElementUserControl* fromCompiled = LoadByCode("usercontrolSpeed");
    EXPECT_EQ(fromCompiled->expanded, 1);
    EXPECT_STREQ(fromCompiled->label.c_str(), "compiled");
    EXPECT_EQ(ChildIds(*fromCompiled), std::vector<std::string>{"c"});

    TPDAUIEngineElementUserControl* fromXml = LoadByCode("usercontrolGauge");
    Write("usercontrolGauge.xml", "<usercontrol label=\"xml\"><box id=\"x\"/></usercontrol>");
    TPDAUIEngineElementUserControl* again = LoadByCode("usercontrolGauge");
    // The first control was loaded before the file existed. Writing the file later does not reach
    // it; the second one, loaded afterwards, expands.
    EXPECT_EQ(fromXml->expanded, 0) << "nothing to read yet";
    EXPECT_EQ(again->expanded, 1);
    EXPECT_STREQ(again->label.c_str(), "xml");
    EXPECT_STREQ(again->id.c_str(), "usercontrolGauge") << "a control without id takes its type name";
    EXPECT_EQ(ChildIds(*again), std::vector<std::string>{"x"});
}

TEST_F(UserControlTest, OwnIdAndClassWinOverTheFile) {
    // The file gives three values and the code two of them: "foo" and "fileClass" must lose, while
    // the label, which the code left unset, comes from the file.
    Write("usercontrolBar.xml", "<usercontrol id=\"foo\" class=\"fileClass\" label=\"l\"/>");
    TPDAUIEngineElementUserControl* control = LoadByCode("usercontrolBar", "bar", "mine");
    EXPECT_STREQ(control->id.c_str(), "bar");
    EXPECT_STREQ(control->className.c_str(), "mine");
    EXPECT_STREQ(control->label.c_str(), "l");
}

TEST_F(UserControlTest, LoadCompiledReadsTheWholeRecordWithItsFlag) {
    Write("usercontrolBar.xml", "<usercontrol label=\"saved\"><box id=\"inner\"/></usercontrol>");
    TPDAUIEngineElementUserControl* source = LoadByCode("usercontrolBar");
    ASSERT_EQ(source->expanded, 1);
    // The record gets another name than the type and the description is removed, so the box
    // "inner" has no source but the record.
    Write("savedBar.qpage", Saved(*source));
    std::remove(folder.Path("skin/usercontrolBar.xml").c_str());

    TPDAUIEngineElementUserControl control;
    control.typeName = "usercontrol/usercontrolBar";
    ASSERT_TRUE(control.LoadCompiled(&engine, &page, &page, "savedBar"));
    EXPECT_EQ(control.expanded, 1);
    EXPECT_STREQ(control.label.c_str(), "saved");
    EXPECT_EQ(ChildIds(control), std::vector<std::string>{"inner"});
    EXPECT_TRUE(engine.messages.empty()) << "an expanded record reads no file of its own";
    EXPECT_FALSE(control.LoadCompiled(&engine, &page, &page, "noSuchPage"));
}

TEST_F(UserControlTest, CopyKeepsTheChildrenAndTheFlag) {
    Write("usercontrolBar.xml", "<usercontrol><box id=\"a\"/><box id=\"b\"/></usercontrol>");
    TPDAUIEngineElementUserControl* control = LoadByCode("usercontrolBar");
    // Without the description, a copy that lost its flag would try to read the file when it is
    // added to the page, find none and leave a message.
    std::remove(folder.Path("skin/usercontrolBar.xml").c_str());
    TPDAUIEngineElement* copy = control->Clone();
    ASSERT_NE(copy, nullptr);
    page.AddChild(copy);
    auto* copied = dynamic_cast<TPDAUIEngineElementUserControl*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->expanded, 1);
    EXPECT_EQ(ChildIds(*copied), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(UserControlTest, ControlWithoutFilesStaysEmptyAndThePageGoesOn) {
    test_support::CapturedProgramLog log(folder.Path("log.txt"));
    Write("pageMain.xml",
          "<page><box id=\"before\"/><usercontrol type=\"usercontrolNone\"/><box id=\"after\"/></page>");
    TPDAUIEngineElementPage main("pageMain");
    // main lives on the stack, so the engine's list has to let go of it, with Vacia(false), before
    // the test returns.
    engine.pages.Inserta(&main);
    ASSERT_TRUE(main.LoadPage(&engine, nullptr, "pageMain"));
    engine.pages.Vacia(false);
    EXPECT_EQ(ChildIds(main).size(), 3u);
    EXPECT_NE(main.FindElementById("after", false), nullptr);
    auto* control = dynamic_cast<TPDAUIEngineElementUserControl*>(main.ChildAt(1));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetChildCount(), 0);
    EXPECT_EQ(main.closing, 0);
    EXPECT_TRUE(engine.terminations.empty());
    // A control without files gives one message, though both its compiled file and its description
    // are absent.
    ASSERT_EQ(engine.messages.size(), 1u);
    EXPECT_EQ(engine.messages[0].rfind("Open userControl: Error loading usercontrolNone.xml: ", 0), 0u)
        << engine.messages[0];
    EXPECT_NE(log.Text().find("Error loading usercontrolNone.xml: "), std::string::npos);
}

TEST_F(UserControlTest, DamagedCompiledFileGivesWayToTheDescription) {
    std::string compiled = CompiledControl("usercontrolBar", "<usercontrol><box id=\"c\"/></usercontrol>");
    Write("usercontrolBar.qpage", compiled.substr(0, compiled.size() / 2));
    Write("usercontrolBar.xml", "<usercontrol><box id=\"x\"/></usercontrol>");
    TPDAUIEngineElementUserControl* control = LoadByCode("usercontrolBar");
    EXPECT_EQ(control->expanded, 1);
    // A child "c" here would mean that remains of the broken record were kept beside or instead of
    // the description.
    EXPECT_EQ(ChildIds(*control), std::vector<std::string>{"x"});
}

} // namespace
