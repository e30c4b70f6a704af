// TPDAUIEngineTheme: one loaded theme of the skin, of which the skin settings keep two (themeRules and
// theme2Rules). A theme recolours a skin without new bitmaps: image rules run filter chains on the
// bitmaps whose names match, colour rules replace element colours, stock colours are named colours that
// pages look up. The bitmaps named in excluded are left to the second theme.
//
// Themes are described in the "themes" element of "skin.xml":
//
//   element    attribute               meaning
//   themes     inheritsFromDefaultSkin "true"/"True": the skin loader merges the default skin's themes
//   theme      name                    compared exactly
//   theme      title                   shown to the user
//   theme      inheritRulesFromTheme   the rules of the themes of that name come first (one level)
//   themerule  type                    "image", "color" or "stockcolor"; other types are skipped
//   themerule  image                   bitmap-name pattern, lower case; a "*" makes it a containment match
//   themerule  filters                 "name(n,n,...);name(...)" (see image_filters.h for the filters)
//   themerule  break                   "true"/"True": matching stops at this rule
//   themerule  page                    page-name pattern of a colour rule ("*" removed); absent: every page
//   themerule  color, replaceby        colour texts (TColorIG::DecodeFromString)
//   themerule  name                    name of a stock colour
//
// Owned by the skin settings record; rebuilt by every skin load, except excluded, which its owner (the
// application) manages. UI thread only.
#pragma once

#include "app/uiengine/skin/image_filters.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/color.h"

class TDibIG;
class TPDAUIEngineXml;

class TPDAUIEngineTheme {
public:
    // Bitmaps whose names match image run through filters, in order.
    struct TThemeRuleImage {
        DString image; // pattern, lower case, every "*" removed
        uint8_t stop = 0;
        uint8_t exact = 0; // the pattern had no "*": the name must equal it, else contain it
        VectorP<TPDAUIEngineImageFilter> filters{5, 5, true};
    };
    // An element colour equal to color becomes replaceby on pages whose name contains page.
    struct TThemeRuleColor {
        DString page; // lower case, every "*" removed; empty: every page
        TColorIG color;
        TColorIG replaceby;
        uint8_t stop = 0;
    };
    struct TThemeStockColor {
        DString name;
        TColorIG color;
    };

    TPDAUIEngineTheme() = default;
    TPDAUIEngineTheme(const TPDAUIEngineTheme&) = delete;
    TPDAUIEngineTheme& operator=(const TPDAUIEngineTheme&) = delete;

    // Rebuilds the rules from a "themes" element (null: an empty theme). The theme chosen is the requested
    // name when a theme has it, else the fallback, else the first theme; its name is written back. Always
    // true.
    bool Load(const TPDAUIEngineXml* themes, DString& themeName, const char* fallbackName);
    // Puts the default skin's theme rules before those of the same theme of this skin and appends the
    // themes this skin lacks. Changes mine only.
    static void MergeThemes(TPDAUIEngineXml* mine, const TPDAUIEngineXml* defaults);
    // Runs the image rules on a bitmap loaded under that name. False when the theme does not take it (a
    // vector image or an excluded name); true otherwise, whether or not a rule matched, and the bitmap is
    // then premultiplied.
    bool ApplyToBitmap(const char* bitmapName, TDibIG* bitmap) const;
    // The colour after the colour rules that apply on that page (rules chain unless one stops).
    void MapColor(const char* pageName, TColorIG& colour) const;
    // The stock colour of that exact name; false and colour untouched when none.
    bool GetStockColor(const char* name, TColorIG& colour) const;

    // Empties the excluded-bitmap list.
    void ClearExcluded() { excluded.Vacia(); }
    // Adds a bitmap name to the excluded list.
    void Exclude(const char* bitmapName);
    // True when some excluded entry contains the bitmap name (lower case, cut at "landscape").
    bool IsExcluded(const char* bitmapName) const;
    int ExcludedCount() const { return excluded.Count(); }

    int ImageRuleCount() const { return imageRules.Count(); }
    const TThemeRuleImage& ImageRule(int index) const { return *imageRules[index]; }
    int ColorRuleCount() const { return colorRules.Count(); }
    const TThemeRuleColor& ColorRule(int index) const { return *colorRules[index]; }
    int StockColorCount() const { return stockColors.Count(); }

private:
    VectorS<DString> excluded{10, 10};
    VectorP<TThemeRuleImage> imageRules{25, 10, true};
    VectorP<TThemeRuleColor> colorRules{25, 10, true};
    VectorP<TThemeStockColor> stockColors{25, 10, true};

    void ReadRule(const TPDAUIEngineXml& rule);
};

// Builds a filter chain from its text: "(" reads as ",", ")" and blanks are dropped, filters are separated
// by ";", each is a name and up to four whole numbers separated by "," (missing ones count as 0, 0, 0 and
// -1; words after the fifth are ignored). Unknown names (compared exactly) make no filter.
void ParseImageFilterChain(const char* text, VectorP<TPDAUIEngineImageFilter>& chain);
