// Tests of Arabic shaping: the contextual forms, the lam-alef ligature and agreement with ICU's shaper on
// texts without lam-alef.
#include <gtest/gtest.h>
#include <unicode/ushape.h>

#include <string>

#include "app/uiengine/text/arabic_shaping.h"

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
