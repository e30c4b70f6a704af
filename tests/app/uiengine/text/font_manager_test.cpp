// Tests of the font manager's registry with a stand-in renderer: faces found by name or alias in any case,
// known file names taking their family names, the default face chosen at the first registration, answers
// forwarded to the face's renderer and neutral ones without it, the small-font limit and the rich-text
// marker.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"

namespace {

// Answers fixed values that name the renderer (its size argument comes back as the width).
class StandInRenderer : public TPDAUIEngineFontManager::TFontRenderer {
public:
    // The base class fields are filled in here by hand, as no font file is read. Giving each
    // renderer a different mark lets a test see which one answered.
    StandInRenderer(const char* face, const char* path, int mark) : mark(mark) {
        faceName = face;
        sourcePath = path;
        loaded = 1;
    }
    void AdjustFont(TPDAUIEngineFontDescriptor& font) override { font.size = mark; }
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor&, const DString&, int, int) override {
        return TSizeIG(mark, mark);
    }
    int FitFontSize(const TPDAUIEngineFontDescriptor&, const DString&, const TRectIG&, int, int) override {
        return mark;
    }
    bool DrawText(IDC&, const TPDAUIEngineFontDescriptor&, TColorIG, const TColorIG*, const DString&, TRectIG&, int,
                  int) override {
        return true;
    }
    int GetLinesHeight(const TPDAUIEngineFontDescriptor&, const DString&, int, int) override { return mark; }
    // A fixed 100 per renderer makes the manager's total easy to predict.
    int64_t GetMemoryUsed() override { return 100; }
    TDibIG* GetCharBitmap(char16_t, int, TRectIG*, int& advance, int&) override {
        // There is no bitmap to return, so the advance width is what tells the caller which
        // renderer was asked.
        advance = mark;
        return nullptr;
    }
    int mark;
};

class FontRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The default face is static and outlives the manager, so it is saved here and put back in
        // TearDown to keep one test from affecting the next.
        savedFace = TPDAUIEngineFontManager::DefaultFace().c_str();
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
    }
    void TearDown() override {
        // The current settings point at a member of this fixture, so they must be cleared before
        // the fixture is destroyed.
        TPDAUIEngineSkinSettings::SetCurrent(nullptr);
        TPDAUIEngineFontManager::SetDefaultFaceName(savedFace.c_str());
    }
    TPDAUIEngineFontDescriptor Font(const char* face) {
        TPDAUIEngineFontDescriptor f;
        f.faceName = face;
        return f;
    }

    std::string savedFace;
    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineFontManager manager{nullptr};
};

TEST_F(FontRegistry, EmptyRegistryGivesNeutralAnswers) {
    TPDAUIEngineFontDescriptor f = Font("arial");
    f.size = 9;
    TRectIG r(0, 0, 10, 10);
    int advance = 0, offset = 0;
    EXPECT_EQ(manager.AdjustFont(f), -1);
    EXPECT_EQ(manager.MeasureText(f, "abc", 0, 0).cx, 0);
    // Without a renderer the size passed in, 9, is returned as it was.
    EXPECT_EQ(manager.FitFontSize(f, "abc", r, 0, -1), 9);
    EXPECT_EQ(manager.GetLinesHeight(f, "abc", -1, 50), 0);
    EXPECT_EQ(manager.GetCharBitmap("arial", u'a', 10, &r, advance, offset), nullptr);
    EXPECT_FALSE(manager.HasTrueTypeFont());
    EXPECT_FALSE(manager.RegisterFontFile("Arial.ttf", ".", ""));
    // A face can't become the default unless it is registered.
    EXPECT_FALSE(manager.SetDefaultFace("Arial"));
    // The manager reports 48 for itself when it holds no renderers.
    EXPECT_EQ(manager.GetMemoryUsed(), 48);
}

TEST_F(FontRegistry, KnownFileNamesTakeTheirFamilyAndFacesAreFoundInAnyCase) {
    manager.AddRenderer(std::make_unique<StandInRenderer>("couriernew", "fonts/couriernew.ttf", 11), "");
    manager.AddRenderer(std::make_unique<StandInRenderer>("Digits", "fonts/Digits.qfont", 22), "LCD");
    // The file's name couriernew was replaced by the family name "Courier New" on registration.
    // Any casing of that name finds it, but the old name without the space no longer does.
    EXPECT_EQ(manager.FindRenderer("COURIER new"), 0);
    EXPECT_EQ(manager.FindRenderer("couriernew"), -1);
    // Digits is no known file name, so it keeps its name and is also found by its alias, again in
    // any case.
    EXPECT_EQ(manager.FindRenderer("lcd"), 1);
    // The first renderer was added with an empty alias, and an empty search must not match it.
    EXPECT_EQ(manager.FindRenderer(""), -1);
    // Both renderers are of the same class, so the two kinds are told apart by the data they were
    // given.
    EXPECT_TRUE(manager.HasTrueTypeFont());
    EXPECT_TRUE(manager.HasBitmapFont());
    // The total is 48 for the manager plus 100 for each of the two renderers.
    EXPECT_EQ(manager.GetMemoryUsed(), 248);

    TPDAUIEngineFontDescriptor f = Font("digits");
    // Success is reported as 0, not as the renderer's index, which is 1 here. The renderer's
    // answer arrives in the font itself.
    EXPECT_EQ(manager.AdjustFont(f), 0);
    EXPECT_EQ(f.size, 22);
    EXPECT_EQ(manager.MeasureText(Font("Courier New"), "x", 0, 0).cx, 11);
    TRectIG r(0, 0, 1, 1);
    int advance = 0, offset = 0;
    manager.GetCharBitmap("unknown face", u'a', 10, &r, advance, offset);
    EXPECT_EQ(advance, 11) << "an unknown face takes the first renderer's glyphs";

    // Resetting drops the renderers and also clears the static default face, so the next
    // registration counts as the first again.
    manager.Reset();
    EXPECT_EQ(manager.RendererCount(), 0);
    EXPECT_TRUE(TPDAUIEngineFontManager::DefaultFace().IsEmpty());
}

TEST_F(FontRegistry, FirstRegistrationChoosesTheDefaultFace) {
    // The settings ask for a family that is not registered yet, so the first face added becomes
    // the default instead.
    settings.defaultFontFamily = "Droid Sans";
    manager.AddRenderer(std::make_unique<StandInRenderer>("Arial", "Arial.ttf", 1), "");
    EXPECT_STREQ(TPDAUIEngineFontManager::DefaultFace().c_str(), "Arial") << "the language's face is not there";
    manager.AddRenderer(std::make_unique<StandInRenderer>("droidsans", "droidsans.ttf", 2), "");
    EXPECT_STREQ(TPDAUIEngineFontManager::DefaultFace().c_str(), "Arial") << "only the first registration chooses";
    manager.Reset();
    // Now the first face added is the one the settings ask for. Its file name droidsans is turned
    // into "Droid Sans", which is the form the default takes.
    manager.AddRenderer(std::make_unique<StandInRenderer>("droidsans", "droidsans.ttf", 2), "");
    EXPECT_STREQ(TPDAUIEngineFontManager::DefaultFace().c_str(), "Droid Sans");
}

TEST_F(FontRegistry, SmallFontLimitAndRichTextMarker) {
    settings.fontSizeIncrement = 3;
    settings.fontSizeIncrementRTL = 4;
    // With right-to-left off, the second increment has no effect. Once it is on, the limit rises
    // by that increment: 5 + 4 = 9.
    EXPECT_EQ(TPDAUIEngineFontManager::SmallFontLimit(), 5);
    settings.rtl = 1;
    EXPECT_EQ(TPDAUIEngineFontManager::SmallFontLimit(), 9);

    EXPECT_TRUE(TPDAUIEngineFontManager::IsRichText("\\rorarazudodir;\\b;bold"));
    // The marker must stand at the very start, so a single leading space is enough to make the
    // text plain.
    EXPECT_FALSE(TPDAUIEngineFontManager::IsRichText(" \\rorarazudodir;"));
    // A text that ends inside the marker is not rich text, and the comparison must stop at its
    // end.
    EXPECT_FALSE(TPDAUIEngineFontManager::IsRichText("\\rorarazu"));
    EXPECT_TRUE(TPDAUIEngineFontManager::IsRichText(u"\\rorarazudodir;x"));
    EXPECT_FALSE(TPDAUIEngineFontManager::IsRichText(u"\\roraraz"));
    // The cast picks the narrow-character overload, since a bare null would fit both; a null text
    // counts as plain.
    EXPECT_FALSE(TPDAUIEngineFontManager::IsRichText(static_cast<const char*>(nullptr)));
}

} // namespace
