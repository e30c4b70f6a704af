// Tests of the UI engine object, its skin settings record, its command record and the application base:
// construction values, hooks and their defaults, sounds, the orderly shutdown and the error box without a
// display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/core/engine_application.h"
#include "base/deferred_calls.h"
#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tests/app/uiengine/core/engine_fixture.h"

using uiengine_test::RecordingEngine;
using uiengine_test::RecordingPage;

namespace {

// The values an engine holds straight after construction, before any setting is applied to it.
// Code that reads the skin record or the engine's options may rely on these defaults.
TEST(EngineObject, ConstructionSetsLayoutsAndRecordDefaults) {
    RecordingEngine engine;
    // The layouts are packed in one string with "|" between them, and a space parts the rows
    // inside the letter layouts.
    const std::string layouts = engine.keyboardLayouts.c_str();
    const std::string expected = std::string("@ABCDEFGHIJKLMNOPQRSTUVWXYZ|@QWERTYUIOP ASDFGHJKL ZXCVBNM") +
                                 "|@AZERTYUIOP QSDFGHJKLM WXCVBN|#7894561230-+|!0123456789-.,;=?\xBF!\"()\\/%$#@_+";
    EXPECT_EQ(layouts, expected);
    // The inverted question mark is the single byte 0xBF, not a two-byte UTF-8 sequence. The cast
    // is needed because a signed char would hold it as -65 and never equal 0xBF.
    EXPECT_EQ(uint8_t(layouts[layouts.find('?') + 1]), 0xBF);

    const TPDAUIEngineSkinSettings& skin = engine.skin;
    EXPECT_STREQ(skin.productName.c_str(), "Sarvik");
    EXPECT_EQ(skin.width, 240);
    EXPECT_EQ(skin.height, 320);
    // The same number that SkinRequiredVersionFromText reads from kSkinRequiredVersionText in the
    // next test.
    EXPECT_EQ(skin.requiredVersion, 440);
    EXPECT_EQ(skin.checkVersion, 1);
    EXPECT_EQ(skin.keyboardLetterLayout, 1);
    EXPECT_STREQ(skin.name.c_str(), "default");
    EXPECT_STREQ(skin.soundExtension.c_str(), "wav");
    EXPECT_STREQ(skin.carMapPosition.c_str(), "50;80");
    EXPECT_STREQ(skin.commonContextMenuAnimation.c_str(), "commonContextMenuAnimation");

    EXPECT_EQ(engine.runMode, 1);
    EXPECT_EQ(engine.longPressTime, 600);
    EXPECT_EQ(engine.paintBufferOption, -1);
    EXPECT_EQ(engine.commandSoundsEnabled, 1);
    EXPECT_EQ(engine.secondButtonEnabled, 1);
    EXPECT_EQ(engine.hasFocus, 1);
    EXPECT_FLOAT_EQ(engine.sizeUnitBase, 7.0f);
}

// The version is the six digits behind the prefix SKINREQUIREDVERSION, with leading zeros dropped:
// "000441" gives 441.
TEST(EngineObject, RequiredVersionIsReadFromItsMarkerText) {
    struct Case {
        const char* text;
        int32_t version;
    };
    // Five digits, a letter among the digits, another prefix, an empty text and null all give 0,
    // so 0 stands for "no version read".
    const Case cases[] = {{kSkinRequiredVersionText, 440},
                          {"SKINREQUIREDVERSION000441", 441},
                          {"SKINREQUIREDVERSION123456", 123456},
                          {"SKINREQUIREDVERSION00044", 0},
                          {"SKINREQUIREDVERSION0004x0", 0},
                          {"SKINVERSION000440", 0},
                          {"", 0},
                          {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SkinRequiredVersionFromText(c.text), c.version) << (c.text ? c.text : "null");
}

// Constructing an engine sets both Current() pointers and destroying it clears them. The first
// check also needs every engine of the tests before it to be gone.
TEST(EngineObject, SkinSettingsPointerLivesWithTheEngine) {
    EXPECT_EQ(TPDAUIEngineSkinSettings::Current(), nullptr);
    {
        RecordingEngine engine;
        EXPECT_EQ(TPDAUIEngineSkinSettings::Current(), &engine.skin);
        EXPECT_EQ(TPDAUIEngine::Current(), &engine);
    }
    EXPECT_EQ(TPDAUIEngineSkinSettings::Current(), nullptr);
    EXPECT_EQ(TPDAUIEngine::Current(), nullptr);
}

// A deferred call posted after the engine is gone must not reach it (the wake-up is withdrawn with it).
class LateReceiver : public TBasePostExecute {
public:
    // PostExecuteF gets this method as a member pointer, together with the argument to hand it.
    void Run(void*) { ran = true; }
    bool ran = false;
};

TEST(EngineObject, DestroyedEngineIsNoLongerWokenByDeferredCalls) {
    { RecordingEngine engine; }
    // The receiver posts only after the engine's scope has closed, so a wake-up still aimed at the
    // engine would touch a destroyed object.
    LateReceiver receiver;
    receiver.PostExecuteF(&LateReceiver::Run, nullptr, 0);
    // No message loop runs here, so the beat is given by hand. The call must have run by the time
    // it returns.
    TBasePostExecute::BeatTimer();
    EXPECT_TRUE(receiver.ran);
}

// An engine whose font operations record what the drawing library's text functions hand them.
class TextRecordingEngine : public RecordingEngine {
public:
    // The counter belongs to the test and is only pointed to, so it can still be read after the
    // engine is destroyed.
    explicit TextRecordingEngine(int* calls) : calls(calls) {}
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int, int) override {
        ++*calls;
        lastFont = font;
        lastText = text.c_str();
        // A fixed size that does not depend on the text: getting 77 by 11 back from the drawing
        // library shows that the answer came from here.
        return TSizeIG(77, 11);
    }
    bool DrawText(IDC&, const TPDAUIEngineFontDescriptor& font, TColorIG, const TColorIG*, const DString& text,
                  TRectIG&, int flags, int) override {
        ++*calls;
        lastFont = font;
        lastText = text.c_str();
        lastFlags = flags;
        return true;
    }
    TDibIG* GetCharBitmap(const char* face, char16_t ch, int size, TRectIG*, int&, int&) override {
        ++*calls;
        lastText = face;
        lastChar = ch;
        lastSize = size;
        // No bitmap is made; the null must come back unchanged from the library's
        // GetFontCharBitmap.
        return nullptr;
    }
    int* calls;
    TPDAUIEngineFontDescriptor lastFont;
    std::string lastText;
    // Starts at -1 so that "nothing drawn yet" differs from a draw with flags 0.
    int lastFlags = -1;
    char16_t lastChar = 0;
    int lastSize = 0;
};

// With its font callbacks on, an IDC hands measuring, drawing and glyph requests to the engine set
// as map text renderer. The font chosen once with SetFont must arrive with each of them.
TEST(EngineObject, MapTextRendererRoutesLibraryTextThroughTheEngine) {
    int calls = 0;
    // Declared before the engine because locals are destroyed in reverse order: the page is still
    // alive while the engine that shows it goes away.
    RecordingPage page;
    TextRecordingEngine engine(&calls);
    engine.ShowPage(&page, nullptr, false);
    IDC dc;
    dc.UseFontCallbacks(true);
    TRectIG rect(0, 0, 100, 20);

    engine.SetMapTextRenderer(true);
    dc.SetFont("Labels", 23, 0, 0, 0, kFwBold, false, true);
    // The count of 4 is applied before the engine is asked, so "abcdef" arrives as "abcd".
    EXPECT_EQ(dc.GetTextExtent("abcdef", 4), TSizeIG(77, 11));
    EXPECT_EQ(engine.lastText, "abcd");
    EXPECT_EQ(engine.lastFont.size, 23);
    EXPECT_TRUE(engine.lastFont.bold);
    // The count of 3 cuts the text to "hel", and the flags must pass through unchanged.
    dc.DrawTextA("hello", 3, rect, 0x25, 0);
    EXPECT_EQ(engine.lastText, "hel");
    EXPECT_EQ(engine.lastFlags, 0x25);
    EXPECT_TRUE(engine.lastFont.underline) << "the option call's underline holds for the texts after it";
    TRectIG glyph;
    int advance = 0, offset = 0;
    EXPECT_EQ(dc.GetFontCharBitmap(u'G', glyph, advance, offset), nullptr);
    EXPECT_EQ(engine.lastChar, u'G');
    EXPECT_EQ(engine.lastText, "Labels");
    EXPECT_EQ(engine.lastSize, 23);

    engine.SetMapTextRenderer(false);
    // The calls above have already raised the counter, so the check compares with its value at
    // this point, not with 0.
    const int before = calls;
    dc.GetTextExtent("abc");
    dc.DrawTextA("abc", -1, rect, 0, 0);
    EXPECT_EQ(calls, before) << "withdrawn: the library measures and draws by itself";
}

// The engine is destroyed while still set as renderer, so its destructor has to withdraw it.
// Otherwise the text calls below would reach a dead object.
TEST(EngineObject, DestroyedEngineNoLongerDrawsLibraryText) {
    int calls = 0;
    {
        RecordingPage page;
        auto engine = std::make_unique<TextRecordingEngine>(&calls);
        engine->ShowPage(&page, nullptr, false);
        engine->SetMapTextRenderer(true);
        engine.reset();
    }
    IDC dc;
    dc.UseFontCallbacks(true);
    TRectIG rect(0, 0, 100, 20);
    dc.GetTextExtent("abc");
    dc.DrawTextA("abc", -1, rect, 0, 0);
    EXPECT_EQ(calls, 0);
}

// Every hook is unset here. Questions answer 0 or false, a text to translate comes back as it was,
// and the setters must simply return.
TEST(EngineObject, UnsetHooksGiveDefaults) {
    RecordingEngine engine;
    EXPECT_FALSE(engine.OnRoadMode());
    EXPECT_EQ(engine.GetSoundVolume(), 0);
    EXPECT_FALSE(engine.GetSoundMute());
    EXPECT_EQ(engine.GetBrightness(), 0);
    EXPECT_EQ(engine.RequestTextInput(nullptr, 0), 0);
    // With no text input hook the request must not mark input as active; with one it does, as
    // TextInputHookMarksInputActive checks.
    EXPECT_EQ(engine.textInputActive, 0);
    EXPECT_EQ(engine.ShowComboList(1, 2), 0);
    EXPECT_EQ(engine.ForwardInputEvent(1, 2, 3), 0);
    EXPECT_EQ(engine.ShowMenuWindow(nullptr, 1, 2), 0);
    EXPECT_STREQ(engine.TranslateText(DString("txt_hello")).c_str(), "txt_hello");
    engine.SetSoundVolume(5);
    engine.SetSoundMute(true);
    engine.SetBrightness(3);
    engine.OnMove();
    int angle = 90;
    // Unlike the other questions, this one answers 1 when no hook is set.
    EXPECT_EQ(engine.SetScreenRotation(&angle, 0), 1);
}

// The engine has no hook of its own for road mode. It sends a string command with an empty
// argument and zero values, and takes its answer from the byte the hook writes.
TEST(EngineObject, OnRoadModeAsksStringCommandHook) {
    RecordingEngine engine;
    // Both are static because the hook is a lambda that captures nothing, yet must write the name
    // and read the answer.
    static std::string name;
    static uint8_t answer = 0;
    engine.stringCommandHook = [](TPDAUIEngineApplication*, const DString& n, const DString& argument, int value,
                                  uint8_t* result, intptr_t value2) {
        name = n.c_str();
        EXPECT_STREQ(argument.c_str(), "");
        EXPECT_EQ(value, 0);
        EXPECT_EQ(value2, 0);
        *result = answer;
    };
    answer = 1;
    EXPECT_TRUE(engine.OnRoadMode());
    EXPECT_EQ(name, "OrvanEngCommand:OnRoadMode");
    answer = 0;
    EXPECT_FALSE(engine.OnRoadMode());
}

// The hook's answer, 7, goes back to the caller, and the request marks input as active until
// EndTextInput clears the mark.
TEST(EngineObject, TextInputHookMarksInputActive) {
    RecordingEngine engine;
    engine.textInputHook = [](TPDAUIEngineApplication*, TPDAUIEngineElement*) { return 7; };
    EXPECT_EQ(engine.RequestTextInput(nullptr, 0), 7);
    EXPECT_EQ(engine.textInputActive, 1);
    engine.EndTextInput();
    EXPECT_EQ(engine.textInputActive, 0);
}

// The sounds handed to the player.
std::vector<std::string> played;
// What the mute hook answers. Like the list of played sounds it is global, so SetUp resets both
// before each test.
bool muted = false;

// Gives each test an engine whose player only notes the path it is handed, so what PlaySound
// decided can be read without any sound.
class PlaySoundTest : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        played.clear();
        muted = false;
        engine.playSoundHook = [](TPDAUIEngineApplication*, const DString& path, int) {
            played.push_back(path.c_str());
        };
        engine.getMuteHook = [](TPDAUIEngineApplication*) { return muted; };
        // A bare name is looked up below this folder: "alarm" becomes dir + "/alarm.wav", with the
        // extension from the skin's default "wav".
        engine.soundsPath = dir.c_str();
    }
    RecordingEngine engine;
};

// Only names that begin with "sound" count as interface sounds. With the flag off "soundClick" and
// even the bare "sound" are dropped, while "mysound" still plays because the word is not at its
// start.
TEST_F(PlaySoundTest, CommandSoundsFlagSilencesInterfaceSoundsOnly) {
    struct Case {
        bool commandSounds;
        const char* name;
        bool playsAs; // played as soundsPath + name + ".wav"
    };
    const Case cases[] = {
        {true, "soundClick", true}, {false, "soundClick", false}, {false, "alarm", true},
        {false, "mysound", true},   {true, "alarm", true},        {false, "sound", false},
    };
    for (const Case& c : cases) {
        // One engine and one list serve all cases, so the list is emptied for each; otherwise the
        // size check would count earlier sounds.
        played.clear();
        engine.commandSoundsEnabled = c.commandSounds;
        engine.PlaySound(c.name, 0, 0);
        if (c.playsAs) {
            ASSERT_EQ(played.size(), 1u) << c.name;
            // No such file is written by this test: the path is handed to the player without the
            // file having to exist.
            EXPECT_EQ(played[0], dir + "/" + c.name + ".wav");
        } else {
            EXPECT_TRUE(played.empty()) << c.name;
        }
    }
}

// Mute goes further than the command sounds flag: "alarm", which that flag lets through, is
// dropped too.
TEST_F(PlaySoundTest, MuteSilencesEverySound) {
    muted = true;
    engine.PlaySound("soundClick", 0, 0);
    engine.PlaySound("alarm", 0, 0);
    EXPECT_TRUE(played.empty());
}

// The path of a file that exists reaches the player untouched, so "beep.ogg" keeps its extension
// although the skin's is "wav".
TEST_F(PlaySoundTest, ExistingFileIsPlayedAsGiven) {
    const std::string file = P("beep.ogg");
    test_support::Spit(file, "not really a sound");
    engine.PlaySound(file.c_str(), 0, 0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], file);
    // A name with an extension that is no file takes the skin's extension instead.
    played.clear();
    // The old extension is replaced, not added to: the result is "chime.wav", not "chime.mp3.wav".
    engine.PlaySound("chime.mp3", 0, 0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], dir + "/chime.wav");
}

// An empty or null name must end the call before a path is built from it.
TEST_F(PlaySoundTest, NothingWithoutNameOrPlayer) {
    engine.PlaySound("", 0, 0);
    engine.PlaySound(nullptr, 0, 0);
    EXPECT_TRUE(played.empty());
    // With a usable name but no player set, the call has to return without calling through the
    // null hook.
    engine.playSoundHook = nullptr;
    engine.PlaySound("alarm", 0, 0);
    EXPECT_TRUE(played.empty());
}

// Quit may be called more than once: the second call must not repeat the shutdown work, here seen
// by the font resets that RecordingEngine counts.
TEST(EngineObject, QuitTwiceResetsFontsOnce) {
    RecordingEngine engine;
    engine.Quit();
    engine.Quit();
    EXPECT_EQ(engine.fontResets, 1);
    EXPECT_EQ(engine.shutingDown, 1);
}

// With no display to show a box on, the message must end up in the program log and the answer is
// false.
TEST(EngineObject, ErrorMessageWithoutDisplayIsLoggedAndAnswersFalse) {
    // The order matters: the log file lies in the folder, so the folder is made first and removed
    // last, and the engine lives wholly within the capture.
    test_support::TempFolder folder;
    test_support::CapturedProgramLog log(folder.Path("program.log"));
    RecordingEngine engine;
    EXPECT_FALSE(engine.ShowErrorMessage("The skin could not be loaded", "Sarvik"));
    EXPECT_NE(log.Text().find("The skin could not be loaded"), std::string::npos);
}

TEST(EngineObject, ClipboardGoesThroughTheSystemClipboard) {
    RecordingEngine engine;
    DString text("Ruta \xE1");
    // The byte 0xE1 is an accented "a" only in codepage 1252, so the text must carry its codepage
    // for the clipboard to convert it rightly.
    text.SetCodepage(1252);
    engine.SetClipboardText(text);
    DString back = engine.GetClipboardText();
    // The text is brought back to 1252 before comparing, so the check does not depend on the
    // codepage the clipboard answers in.
    back.ChangeCodepage(1252);
    EXPECT_STREQ(back.c_str(), "Ruta \xE1");
}

// ---- Command record

TEST(EngineCommand, DefaultsAndConstructorOrder) {
    // handled starts at 1, not 0, so a receiver that leaves the field alone reports the command as
    // handled.
    const TPDAUIEngineCommand plain;
    EXPECT_EQ(plain.handled, 1);
    EXPECT_EQ(plain.result, 0);
    EXPECT_EQ(plain.sender, nullptr);
    // An unset name may be null or empty; both count as no name.
    EXPECT_TRUE(plain.name.is_null() || plain.name.strlen() == 0);

    RecordingPage sender;
    // The arguments come as x then y.
    const TPDAUIEngineCommand point(&sender, "tap", 3, 7);
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 7);
    EXPECT_EQ(point.sender, &sender);
    EXPECT_STREQ(point.name.c_str(), "tap");

    RecordingPage target;
    // With an element as third argument the constructor sets the target instead of a point, and
    // handled keeps its default of 1.
    const TPDAUIEngineCommand aimed(&sender, "refresh", &target);
    EXPECT_EQ(aimed.target, &target);
    EXPECT_EQ(aimed.handled, 1);
}

// Both ways of copying are checked, the copy constructor and the assignment, and neither may share
// its texts with the source.
TEST(EngineCommand, CopiesAreDeep) {
    TPDAUIEngineCommand original(nullptr, "load", 1, 2);
    original.argument = "arg";
    original.interval = 250;
    original.result = 4;
    TPDAUIEngineCommand copy(original);
    TPDAUIEngineCommand assigned;
    assigned = original;
    // The source changes after both copies were taken; a shared text would now read "changed" or
    // "other" in them.
    original.name = "changed";
    original.argument = "other";
    for (const TPDAUIEngineCommand* c : {&copy, &assigned}) {
        EXPECT_STREQ(c->name.c_str(), "load");
        EXPECT_STREQ(c->argument.c_str(), "arg");
        EXPECT_EQ(c->x, 1);
        EXPECT_EQ(c->y, 2);
        EXPECT_EQ(c->interval, 250);
        EXPECT_EQ(c->result, 4);
    }
}

// The queue keeps its own copy of a command. PopCommand fills in the name, argument, point, target
// and interval, but not the fields in which the receiver gives its answer.
TEST(EngineCommand, QueuedCopyKeepsFieldsAndReceiverAnswers) {
    RecordingEngine engine;
    RecordingPage target;
    TPDAUIEngineCommand sent(nullptr, "orvanEngine_gpsFix", &target);
    sent.argument = "fix";
    sent.x = 5;
    sent.y = 6;
    sent.interval = 30;
    sent.result = 9;
    EXPECT_EQ(engine.PostEngineCommand(sent), 1);
    // Changed after posting: the popped command must still carry the name it was posted with.
    sent.name = "gone";
    TPDAUIEngineCommand out;
    // These differ from the defaults (result 0, handled 1) and from the 9 that was posted, so
    // overwriting either field would show.
    out.result = 2;
    out.handled = 0;
    ASSERT_TRUE(engine.PopCommand(out));
    EXPECT_STREQ(out.name.c_str(), "orvanEngine_gpsFix");
    EXPECT_STREQ(out.argument.c_str(), "fix");
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 6);
    EXPECT_EQ(out.target, &target);
    EXPECT_EQ(out.interval, 30);
    // The receiver's own answer fields stay as they were.
    EXPECT_EQ(out.result, 2);
    EXPECT_EQ(out.handled, 0);
    // The single command has been taken, so the queue is empty and PopCommand answers false.
    EXPECT_FALSE(engine.PopCommand(out));
}

// ---- Command queue

std::vector<std::string> hookCommands;

// Notes the names of commands that reach the application's hook, in order, and leaves the result
// byte alone.
void RecordStringCommand(TPDAUIEngineApplication*, const DString& name, const DString&, int, uint8_t*, intptr_t) {
    hookCommands.push_back(name.c_str());
}

// A data change notice is not queued again while one is waiting, so four posts leave three
// commands. The notice keeps its first place, and "again" stays in the queue twice.
TEST(EngineQueue, DataChangeNoticesCollapseOtherCommandsDoNot) {
    RecordingEngine engine;
    hookCommands.clear();
    engine.stringCommandHook = &RecordStringCommand;
    for (const char* name : {"orvanEngine_datosModificados", "again", "orvanEngine_datosModificados", "again"})
        engine.PostEngineCommand(TPDAUIEngineCommand(nullptr, name));
    EXPECT_EQ(engine.QueuedCommandCount(), 3);
    // These commands have neither target nor sender, so dispatching hands them to the
    // application's string command hook.
    engine.DispatchCommands();
    EXPECT_EQ(hookCommands, (std::vector<std::string>{"orvanEngine_datosModificados", "again", "again"}));
    EXPECT_EQ(engine.QueuedCommandCount(), 0);
}

// A name of the form "PDAUIEngineElement:number:command" goes to the element with that number,
// which receives only the last part: "PDAUIEngineElement:1001:refresh" arrives at element 1001 as
// "refresh".
TEST(EngineQueue, CommandsReachElementByNumberOrSenderPage) {
    RecordingPage page;
    RecordingEngine engine;
    hookCommands.clear();
    // The hook is set to catch strays: a command that found no element must not fall through to
    // the application.
    engine.stringCommandHook = &RecordStringCommand;
    engine.ShowPage(&page, nullptr, false);
    ASSERT_GT(page.uniqueNumber, 1000);
    const std::string prefix = "PDAUIEngineElement:";
    engine.PostEngineCommand(
        TPDAUIEngineCommand(nullptr, (prefix + std::to_string(page.uniqueNumber) + ":refresh").c_str()));
    // An element no page holds any more gets nothing, and nothing else gets it either.
    engine.PostEngineCommand(
        TPDAUIEngineCommand(nullptr, (prefix + std::to_string(page.uniqueNumber + 1) + ":refresh").c_str()));
    // This name holds no element number, so the sender decides: the command goes to the page that
    // sent it.
    engine.PostEngineCommand(TPDAUIEngineCommand(&page, "fromPage"));
    engine.DispatchCommands();
    std::vector<std::string> names;
    // Commands() leaves out the "load" the page got when ShowPage put it up, so just the posted
    // commands are compared.
    for (const auto& c : page.Commands())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"refresh", "fromPage"}));
    EXPECT_TRUE(hookCommands.empty());
}

// ---- Application base

class TestApplication : public TPDAUIEngineApplication {
public:
    // The page is a member of the application, which keeps owning it; Run only shows it.
    TPDAUIEngineElementPage* GetMainPage() override { return &mainPage; }
    RecordingPage mainPage{"pageMain"};
};

TEST(EngineApplication, RunWithoutModalModePushesMainPage) {
    // The application is declared before the engine and so outlives it: its main page is still
    // there when the engine is destroyed.
    TestApplication app;
    RecordingEngine engine;
    app.engine = &engine;
    // Engines start with runMode 1. With 0, Run shows the main page and returns 0 without waiting
    // for it to close.
    engine.runMode = 0;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(engine.TopPage(), &app.mainPage);
    // Asserted rather than expected, because the next line reads the first element of the list.
    ASSERT_FALSE(app.mainPage.received.empty());
    EXPECT_EQ(app.mainPage.received[0].name, "load");
    EXPECT_EQ(app.mainPage.shown, 1);
}

// The shutdown is checked before anything is shown: after Quit, Run returns 0 and no page is on
// the stack, even with runMode at its default of 1.
TEST(EngineApplication, RunWhileQuittingShowsNothing) {
    TestApplication app;
    RecordingEngine engine;
    app.engine = &engine;
    engine.Quit();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(engine.pages.Count(), 0);
}

} // namespace
