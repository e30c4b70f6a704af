// The duration reader and the time input page: the starting value in the boxes, the minute and second
// checks, the caret running from box to box, and the engine's answers on "ok" and on "cancel".
#include <gtest/gtest.h>

#include <string>

#include "app/elements/text_box.h"
#include "notice_fixture.h"

namespace {

using namespace noticetest;

// Each row gives a value and the three texts expected from it. In "12:345:6" the minutes are cut
// to "34" and the seconds padded to "06". Letters are not refused, just padded: "b" becomes "0b".
TEST(DurationReader, SplitsCutsSignsAndPads) {
    struct Caso {
        const char* value;
        const char* h;
        const char* m;
        const char* s;
    } casos[] = {
        {"1:5:7", "1", "05", "07"},    {"12:345:6", "12", "34", "06"}, {"-1:30:00", "-1", "30", "00"},
        {"--5:1:2", "-0", "01", "02"}, {"1:2", "0", "00", "00"},       {"1:2:3:4", "0", "00", "00"},
        {"::", "0", "00", "00"},       {"a:b:c", "a", "0b", "0c"},     {"", "0", "00", "00"},
    };
    // The longest text allowed for hours, minutes and seconds, in that order.
    const int largos[3] = {2, 2, 2};
    for (const Caso& c : casos) {
        // The boxes' own texts stand when the value has not exactly three parts.
        std::string partes[3] = {"0", "00", "00"};
        LeeDuracion(c.value, largos, partes);
        EXPECT_EQ(partes[0], c.h) << c.value;
        EXPECT_EQ(partes[1], c.m) << c.value;
        EXPECT_EQ(partes[2], c.s) << c.value;
    }
    std::string largo[3];
    LeeDuracion((std::string(100, '9') + ":" + std::string(100, '-') + ":").c_str(), largos, largo);
    // The texts start empty here, so this "0" is the reader's own: a hundred nines do not come out
    // cut to "99".
    EXPECT_EQ(largo[0], "0");
    const int sinLimite[3] = {0, 0, 0};
    std::string enteros[3];
    LeeDuracion("-:-:-", sinLimite, enteros);
    // A length of 0 means no limit, so the sign is kept and not cut to nothing.
    EXPECT_EQ(enteros[0], "-");
}

TEST(DurationReader, SecondsWinWhenBothAreWrong) {
    // 59 is the highest value accepted in either part, and an empty text means no error.
    EXPECT_EQ(ErrorDuracion("59", "59"), "");
    EXPECT_EQ(ErrorDuracion("60", "00"), "error in minutes");
    EXPECT_EQ(ErrorDuracion("00", "60"), "error in seconds");
    EXPECT_EQ(ErrorDuracion("99", "99"), "error in seconds");
    // A number far too long for an integer must still count as too large, not wrap round into the
    // valid range.
    EXPECT_EQ(ErrorDuracion(std::string(100, '9'), "1"), "error in minutes");
    // A sign in front is accepted.
    EXPECT_EQ(ErrorDuracion("-5", "+9"), "");
}

class TimeInput : public Notices {
protected:
    // The page is opened through the engine's own request and then taken from the top of the
    // stack, as the call does not hand it back.
    TPageTimeInputBox* Abre(const char* value) {
        App().ShowInputTime("Training", "Duration", value);
        return Arriba<TPageTimeInputBox>();
    }
    static std::string V(const TPageTimeInputBox* p, int i) { return p->txtValue[i]->value.c_str(); }
};

TEST_F(TimeInput, TheStartingValueFillsTheBoxes) {
    TPageTimeInputBox* p = Abre("1:5:7");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(V(p, 0), "1");
    EXPECT_EQ(V(p, 1), "05");
    EXPECT_EQ(V(p, 2), "07");
    EXPECT_STREQ(p->lblTitle->label.c_str(), "Duration");
    EXPECT_EQ(p->btnOk->enabled, 1);
    EXPECT_EQ(p->focused, p->txtValue[0]);
}

TEST_F(TimeInput, WrongMinutesMarkTheTitleAndDisableOkAndAnOkShowsTheError) {
    TPageTimeInputBox* p = Abre("0:60:00");
    ASSERT_NE(p, nullptr);
    // The check already runs on the starting value, before anything is typed.
    EXPECT_STREQ(p->lblTitle->label.c_str(), "Duration (error in minutes)");
    EXPECT_EQ(p->btnOk->enabled, 0);
    const int before = engine->pages.Count();
    // Sent by name, "ok" reaches the page in spite of the disabled button. The page must then give
    // the engine no answer and stay open beneath the message.
    Envia(p, "ok");
    EXPECT_TRUE(R().textos.empty());
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(engine->pages.Count(), before + 1);
    EXPECT_NE(Arriba<TPageMessageBox>(), nullptr);
    Abre("0:60:61");
    EXPECT_STREQ(Arriba<TPageTimeInputBox>()->lblTitle->label.c_str(), "Duration (error in seconds)");
}

TEST_F(TimeInput, TypingOnALastPositionMovesOnAndBackInAnEmptyBoxMovesBack) {
    TPageTimeInputBox* p = Abre("1:05:07");
    ASSERT_NE(p, nullptr);
    // The number after "key" is the character's code: 50 is "2". The caret starts at 0, so the
    // digit replaces the "1", and as the box takes two characters the focus stays.
    Envia(p, "key50"); // "2" over the "1"
    EXPECT_EQ(V(p, 0), "2");
    EXPECT_EQ(p->focused, p->txtValue[0]);
    Envia(p, "key51"); // appended: the caret stood on the last position, so the minutes take the focus
    EXPECT_EQ(V(p, 0), "23");
    EXPECT_EQ(p->focused, p->txtValue[1]);
    EXPECT_EQ(p->txtValue[1]->caret, 0);
    // "4" and "5" replace "0" and "5"; the second fills the last position, so the seconds get the
    // focus.
    Envia(p, "key52");
    Envia(p, "key53");
    EXPECT_EQ(V(p, 1), "45");
    EXPECT_EQ(p->focused, p->txtValue[2]);
    // Characters the keyboard does not type are nothing.
    Envia(p, "key65");
    // The number does not fit in 64 bits; it must be dropped like any unknown key and not wrap
    // into a valid code.
    Envia(p, "key99999999999999999999");
    EXPECT_EQ(V(p, 2), "07");
    // Empty the seconds, then one more "back" moves to the minutes without deleting.
    p->txtValue[2]->caret = 2;
    // From caret 2, the two "back" commands delete the "7" and then the "0".
    Envia(p, "back");
    Envia(p, "back");
    EXPECT_EQ(V(p, 2), "");
    Envia(p, "back");
    EXPECT_EQ(p->focused, p->txtValue[1]);
    EXPECT_EQ(V(p, 1), "45");
    Envia(p, "ok");
    ASSERT_EQ(R().textos.size(), 1u);
    EXPECT_EQ(R().textos[0].accepted, 1);
    // The emptied seconds go out as they are, without padding, and do not count as an error.
    EXPECT_EQ(R().textos[0].text, "23:45:");
}

TEST_F(TimeInput, LeftAndRightCrossTheBoxes) {
    TPageTimeInputBox* p = Abre("1:05:07");
    ASSERT_NE(p, nullptr);
    // The hours hold one character: the first "right" goes past it and the second crosses to the
    // minutes.
    Envia(p, "right");
    Envia(p, "right");
    EXPECT_EQ(p->focused, p->txtValue[1]);
    EXPECT_EQ(p->txtValue[1]->caret, 0);
    Envia(p, "left");
    EXPECT_EQ(p->focused, p->txtValue[0]);
    // Coming back from the right, the caret lands at the end of the hours, which is 1 for "1".
    EXPECT_EQ(p->txtValue[0]->caret, 1);
}

TEST_F(TimeInput, OkAnswersTheComposedValue) {
    TPageTimeInputBox* p = Abre("-1:30:00");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(V(p, 0), "-1");
    Envia(p, "ok");
    ASSERT_EQ(R().textos.size(), 1u);
    EXPECT_EQ(R().textos[0].accepted, 1);
    EXPECT_EQ(R().textos[0].text, "-1:30:00");
    EXPECT_TRUE(p->closing);
}

TEST_F(TimeInput, CancelAnswersTheEngineSoItsQuestionDoesNotStayPending) {
    TPageTimeInputBox* p = Abre("2:15:30");
    ASSERT_NE(p, nullptr);
    Envia(p, "cancel");
    ASSERT_EQ(R().textos.size(), 1u);
    EXPECT_EQ(R().textos[0].accepted, 0);
    // The refusal still carries the text in the boxes; the flag tells the engine not to take it.
    EXPECT_EQ(R().textos[0].text, "2:15:30");
    EXPECT_TRUE(p->closing);
    // The page is already closing, so a second "cancel" must not answer the same question twice.
    Envia(p, "cancel");
    EXPECT_EQ(R().textos.size(), 1u);
}

TEST_F(TimeInput, LyingValuesOpenSafely) {
    // These cover empty parts, letters, one part of a hundred digits, a hundred and one empty
    // parts, and bytes that are not valid UTF-8. Each page is cancelled and a tick run before the
    // next one opens.
    for (const std::string& v : {std::string("::"), std::string("a:b:c"), std::string(100, '7'), std::string(100, ':'),
                                 std::string("\xff\xfe:\x01:")}) {
        TPageTimeInputBox* p = Abre(v.c_str());
        ASSERT_NE(p, nullptr) << v;
        Envia(p, "cancel");
        Tick();
    }
}

} // namespace
