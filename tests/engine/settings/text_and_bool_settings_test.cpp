// Boolean and text settings: defaults, parsing, the one-line file form of texts, resets.
#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "settings/typed_settings.h"

namespace {

TEST(BoolSetting, NonZeroNumbersReadAsTrue) {
    // The text is read as a number, so the word "true" and an empty text both give 0 and therefore
    // false, while -1 counts as true.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"true", false}, {"", false}};
    for (const auto& c : cases) {
        TboolConfig b(false);
        b.SetValorStr(c.text, false);
        EXPECT_EQ(static_cast<bool>(b), c.expected) << c.text;
    }
}

TEST(BoolSetting, AssignmentWritesZeroOrOneAndResetRestoresDefault) {
    TConfiguracion file("bool-test.ini", 0);
    TboolConfig b(true, "S", "flag", &file, true);
    EXPECT_TRUE(static_cast<bool>(b));
    b = false;
    DString raw;
    // The stored text is asked from the file object, not from the setting, so the form written is
    // what gets compared.
    ASSERT_TRUE(file.GetPrivateProfileString2(raw, "S", "flag"));
    EXPECT_STREQ(raw.c_str(), "0");
    b.ResetValor();
    EXPECT_TRUE(static_cast<bool>(b));
    // The reset writes the default as a value of its own, 1, and does not remove the key.
    ASSERT_TRUE(file.GetPrivateProfileString2(raw, "S", "flag"));
    EXPECT_STREQ(raw.c_str(), "1");
}

TEST(TextSetting, DefaultUntilChangedAndLineBreaksTravelAsFeFf) {
    TConfiguracion file("text-test.ini", 0);
    TstringConfig t(true, "Directorios", "Temporal", &file, ".");
    EXPECT_STREQ(t.c_str(), ".");
    EXPECT_TRUE(t == ".");
    t = "a\r\nb";
    EXPECT_STREQ(t.c_str(), "a\r\nb");
    DString raw;
    ASSERT_TRUE(file.GetPrivateProfileString2(raw, "Directorios", "Temporal"));
    EXPECT_STREQ(raw.c_str(), "a\xFE\xFF"
                              "b");
    t.ResetValor();
    EXPECT_STREQ(t.d_str().c_str(), ".");
}

TEST(TextSetting, ReadsTheFileLazilyAndUnboundSettingsWriteNothing) {
    TConfiguracion file("text-read.ini", 0);
    // Stored before the setting is made, so that the unread mark checked below shows that binding
    // alone does not fetch the text.
    file.WritePrivateProfileString2("S", "name", "stored");
    TstringConfig t(true, "S", "name", &file, "default");
    EXPECT_FALSE(t.Readed());
    EXPECT_STREQ(t.c_str(), "stored");
    EXPECT_TRUE(t.Readed());

    // No section, key or file is given, so the change can live in memory alone.
    TstringConfig solo("memory");
    solo = "changed";
    EXPECT_STREQ(solo.c_str(), "changed");
}

} // namespace
