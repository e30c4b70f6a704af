// Tests of Arabic shaping: the contextual forms, the lam-alef ligature, agreement with the engine's decoding
// of the same words and with ICU's shaper on texts without lam-alef.
#include <gtest/gtest.h>
#include <unicode/ushape.h>

#include <string>

#include "app/uiengine/text/arabic_shaping.h"
#include "base/codepages.h"

namespace {

std::u16string Shaped(std::u16string text) {
    ShapeArabicText(text.data(), text.size());
    return text;
}

TEST(ArabicShaping, ContextualForms) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"abc 12", u"abc 12"},
        {u" \u0628 ", u" \uFE8F "},
        {u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
        {u"\u0628\u0627", u"\uFE91\uFE8E"},
        {u"\u0627\u0628", u"\uFE8D\uFE8F"},
        {u"\u0644\u0627", u"\uFEFB "},
        {u"\u0644\u0627 x", u"\uFEFB x "},
        {u"\u0628\u0644\u0627", u"\uFE91\uFEE0\uFE8E"},
        {u"\u0628\u0621\u0628", u"\uFE8F\uFE80\uFE8F"},
        {u"\u0621", u"\uFE80"},
        {u"\u0628\u0640\u0628", u"\uFE8F\u0640\uFE8F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shaped(c.in), c.out);
}

TEST(ArabicShaping, UiDrawsWhatTheEngineDecodes) {
    // The engine shapes UTF-8 text as it decodes it; the UI's renderers shape the letters they are given.
    // Both must give the same units for a word, lam-alef ligature included, and shaping the engine's
    // already shaped text again must leave it as it is.
    const std::string words[] = {
        "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",                                 // salam: lam-alef inside a word
        "\xD9\x84\xD8\xA7",                                                 // la: lam-alef at the start
        "\xD8\xA7\xD9\x84\xD9\x84\xD8\xA7\xD8\xB0\xD9\x82\xD9\x8A\xD8\xA9", // lam lam alef: the second pair
        "\xD8\xA8\xD8\xA6\xD8\xB1",                                         // yeh with hamza between letters
    };
    TGestorCodepages g;
    for (const std::string& word : words) {
        std::u16string letters(word.size() + 1, u'\0');
        g.SetArabicShaping(false);
        int r = g.A_UTF16(kCodepageUTF8, word.data(), int32_t(word.size()), letters.data(), int32_t(letters.size()));
        ASSERT_GT(r, 0);
        letters.resize(size_t(r - 1));
        std::u16string engine(word.size() + 1, u'\0');
        g.SetArabicShaping(true);
        r = g.A_UTF16(kCodepageUTF8, word.data(), int32_t(word.size()), engine.data(), int32_t(engine.size()));
        ASSERT_GT(r, 0);
        engine.resize(size_t(r - 1));
        EXPECT_EQ(Shaped(letters), engine);
        EXPECT_EQ(Shaped(engine), engine);
    }
    EXPECT_EQ(Shaped(u"\u0633\u0644\u0627\u0645"), u"\uFEB3\uFEE0\uFE8E\uFEE1");
}

TEST(ArabicShaping, AgreesWithIcuWithoutLamAlef) {
    // Words of dual- and right-joining letters in every position, no lam directly before alef.
    const std::u16string words[] = {
        u"\u0643\u062A\u0628",
        u"\u0645\u062F\u0631\u0633\u0629",
        u"\u0633\u0644\u0645",
        u"\u0628\u064A\u062A \u062C\u0645\u064A\u0644",
        u"\u0648\u0631\u062F",
        u"\u0639\u0631\u0628\u064A",
        u"\u0641\u064A \u0627\u0644\u0628\u064A\u062A",
        u"\u0634\u0645\u0633 \u0642\u0645\u0631",
    };
    for (const std::u16string& word : words) {
        std::u16string icu(word.size(), u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_shapeArabic(reinterpret_cast<const UChar*>(word.data()), int32_t(word.size()),
                                        reinterpret_cast<UChar*>(icu.data()), int32_t(icu.size()),
                                        U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        icu.resize(size_t(n));
        EXPECT_EQ(Shaped(word), icu);
    }
}

} // namespace
