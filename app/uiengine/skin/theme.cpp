// Theme loading, merging and application (see theme.h).
#include "app/uiengine/skin/theme.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/skin/ui_xml.h"
#include "graphics/dib.h"

namespace {

constexpr char kThemeTag[] = "theme";
constexpr char kRuleTag[] = "themerule";
// A bitmap's landscape variant is themed like its plain bitmap: its name is cut here.
constexpr char kLandscapeWord[] = "landscape";
// Arguments a filter takes at most, and the value of each when missing.
constexpr int kFilterArguments = 4;
// Used only where a word is absent: "fill(1,2,3)" gets -1 as its fourth argument, while
// "fill(1,2,3,)" has an empty fourth word, which reads as 0.
constexpr int32_t kMissingArgument[kFilterArguments] = {0, 0, 0, -1};

std::string Lower(const char* text) {
    std::string s(text ? text : "");
    // The cast matters: std::tolower is undefined for negative values, which plain char can hold
    // for bytes above 127.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lower case with every "*" removed: how rule patterns are kept.
std::string Pattern(const DString& text) {
    std::string s = Lower(text.c_str());
    // The stars leave no gap behind: "Btn*Ok" is kept as "btnok", which a name must hold as one
    // unbroken run.
    s.erase(std::remove(s.begin(), s.end(), '*'), s.end());
    return s;
}

// Just these two spellings count; "TRUE", "1" and an absent attribute are all false.
bool IsTrue(const DString& text) {
    return text == "true" || text == "True";
}

// GetAttribute returns its DString by value, so the text is copied into the result before that
// temporary ends. An absent attribute gives an empty string.
std::string Attribute(const TPDAUIEngineXml& node, const char* name) {
    return node.GetAttribute(name, "").c_str();
}

// A decimal whole number; what does not read as one counts as 0, and the value is held to 32 bits.
int32_t WholeNumber(const std::string& word) {
    errno = 0;
    // Out-of-range text saturates in strtoll and is then clamped, so "99999999999" gives
    // 2147483647. Reading stops at the first character that is no digit: "12px" gives 12.
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::vector<std::string> Split(const std::string& text, char separator, bool dropEmpty) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" lets the empty piece after a final separator through: "a,b," gives "a", "b" and "".
    // Empty text gives one empty piece, so without dropEmpty the result holds at least one
    // element.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (!dropEmpty || end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Opacity, brightness and contrast are held to their ranges here, so opacity 150 becomes 100; the
// hsl and fill arguments go on as read. Null tells the caller to skip an unknown name.
std::unique_ptr<TPDAUIEngineImageFilter> MakeFilter(const std::string& name, const int32_t (&a)[kFilterArguments]) {
    if (name == "opacity") return std::make_unique<TPDAUIEngineImageFilterOpacity>(std::clamp(a[0], 0, 100));
    if (name == "brightnesscontrast")
        return std::make_unique<TPDAUIEngineImageFilterBrightnessContrast>(std::clamp(a[0], -100, 100),
                                                                           std::clamp(a[1], -100, 100));
    if (name == "grayscale") return std::make_unique<TPDAUIEngineImageFilterGrayscale>();
    if (name == "flipH") return std::make_unique<TPDAUIEngineImageFilterFlipH>();
    if (name == "invert") return std::make_unique<TPDAUIEngineImageFilterInvert>();
    if (name == "hsl") return std::make_unique<TPDAUIEngineImageFilterHSL>(a[0], a[1], a[2]);
    if (name == "fill") return std::make_unique<TPDAUIEngineImageFilterFill>(a[0], a[1], a[2], a[3]);
    return nullptr;
}

// The "theme" children of a "themes" element.
std::vector<const TPDAUIEngineXml*> Themes(const TPDAUIEngineXml& themes) {
    // The pointers are borrowed from the tree, in document order, and hold only while its nodes
    // do.
    std::vector<const TPDAUIEngineXml*> list;
    for (int i = 0; i < themes.children.Count(); ++i)
        if (themes.children[i]->name == kThemeTag) list.push_back(themes.children[i]);
    return list;
}

bool HasTheme(const std::vector<const TPDAUIEngineXml*>& themes, const std::string& name) {
    return std::any_of(themes.begin(), themes.end(),
                       [&](const TPDAUIEngineXml* t) { return Attribute(*t, "name") == name; });
}

// A copy of a node's tag and attributes, without its children.
TPDAUIEngineXml* ShallowCopy(const TPDAUIEngineXml& node) {
    // Attributes are copied by index, so their order and any repeated names survive. The node's
    // text value and parent are not copied; the caller takes ownership and sets the parent.
    auto* copy = new TPDAUIEngineXml;
    copy->name = node.name;
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        const TPDAUIEngineXml::TAttribute* a = node.GetAttributeAt(i);
        copy->AddAttribute(a->name.c_str(), a->value.c_str());
    }
    return copy;
}

} // namespace

void ParseImageFilterChain(const char* text, VectorP<TPDAUIEngineImageFilter>& chain) {
    std::string s;
    // Turning "(" into "," makes the name the first word of its filter: "opacity(50);hsl(10, 20)"
    // becomes "opacity,50;hsl,10,20".
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '(')
            s += ',';
        else if (*p != ')' && *p != ' ')
            s += *p;
    }
    // Empty filters are dropped, so a trailing ";" is harmless, but empty words are kept so that
    // each argument stays in its position. The new filters are added to what the chain already
    // holds.
    for (const std::string& part : Split(s, ';', true)) {
        const std::vector<std::string> words = Split(part, ',', false);
        int32_t arguments[kFilterArguments];
        for (int i = 0; i < kFilterArguments; ++i)
            arguments[i] = size_t(i + 1) < words.size() ? WholeNumber(words[size_t(i) + 1]) : kMissingArgument[i];
        if (auto filter = MakeFilter(words[0], arguments)) chain.Inserta(filter.release());
    }
}

bool TPDAUIEngineTheme::Load(const TPDAUIEngineXml* themes, DString& themeName, const char* fallbackName) {
    // The old rules go before any early return, so a missing or empty element leaves a theme
    // without rules and themeName as it was. The excluded list is not touched.
    imageRules.Vacia();
    colorRules.Vacia();
    stockColors.Vacia();
    if (!themes) return true;
    const std::vector<const TPDAUIEngineXml*> list = Themes(*themes);
    if (list.empty()) return true;

    std::string chosen = themeName.c_str();
    if (!HasTheme(list, chosen)) {
        const std::string fallback = fallbackName ? fallbackName : "";
        chosen = HasTheme(list, fallback) ? fallback : Attribute(*list.front(), "name");
    }
    themeName = chosen.c_str();
    const TPDAUIEngineXml* selected = nullptr;
    // Without a break the last theme of that name wins. One is always found, because chosen was
    // taken from a theme in the list.
    for (const TPDAUIEngineXml* t : list)
        if (Attribute(*t, "name") == chosen) selected = t;

    // The inherited rules come first: one level, so an inherited theme's own inheritance is not followed.
    std::vector<const TPDAUIEngineXml*> rules;
    const std::string inherited = Attribute(*selected, "inheritRulesFromTheme");
    for (const TPDAUIEngineXml* t : list) {
        if (Attribute(*t, "name") != inherited) continue;
        for (int i = 0; i < t->children.Count(); ++i)
            rules.push_back(t->children[i]);
    }
    // Coming after the inherited rules, the theme's own stock colours replace inherited ones of
    // the same name. An inherited image or colour rule with a break can end matching before the
    // theme's own rules are reached.
    for (int i = 0; i < selected->children.Count(); ++i)
        rules.push_back(selected->children[i]);
    for (const TPDAUIEngineXml* rule : rules)
        if (rule->name == kRuleTag) ReadRule(*rule);
    return true;
}

void TPDAUIEngineTheme::ReadRule(const TPDAUIEngineXml& rule) {
    const DString type = rule.GetAttribute("type", "");
    if (type == "image") {
        auto r = std::make_unique<TThemeRuleImage>();
        const DString image = rule.GetAttribute("image", "");
        // Tested on the raw text, since Pattern removes the stars. "*" alone becomes an empty
        // containment pattern, which matches every name.
        r->exact = std::strchr(image.c_str(), '*') == nullptr;
        r->image = Pattern(image).c_str();
        r->stop = IsTrue(rule.GetAttribute("break", ""));
        ParseImageFilterChain(rule.GetAttribute("filters", "").c_str(), r->filters);
        imageRules.Inserta(r.release());
    } else if (type == "color") {
        auto r = std::make_unique<TThemeRuleColor>();
        r->page = Pattern(rule.GetAttribute("page", "")).c_str();
        r->color.DecodeFromString(rule.GetAttribute("color", "").c_str());
        r->replaceby.DecodeFromString(rule.GetAttribute("replaceby", "").c_str());
        r->stop = IsTrue(rule.GetAttribute("break", ""));
        colorRules.Inserta(r.release());
    } else if (type == "stockcolor") {
        const DString name = rule.GetAttribute("name", "");
        TColorIG colour;
        colour.DecodeFromString(rule.GetAttribute("color", "").c_str());
        // A repeated name overwrites the earlier entry, so names stay unique and the last
        // definition is the one GetStockColor finds.
        for (int i = 0; i < stockColors.Count(); ++i) {
            if (stockColors[i]->name == name) {
                stockColors[i]->color = colour;
                return;
            }
        }
        auto s = std::make_unique<TThemeStockColor>();
        s->name = name;
        s->color = colour;
        stockColors.Inserta(s.release());
    }
}

void TPDAUIEngineTheme::MergeThemes(TPDAUIEngineXml* mine, const TPDAUIEngineXml* defaults) {
    if (!mine || !defaults) return;
    for (const TPDAUIEngineXml* d : Themes(*defaults)) {
        const std::string name = Attribute(*d, "name");
        TPDAUIEngineXml* target = nullptr;
        // Takes the last theme of that name, the same one Load would select.
        for (int i = 0; i < mine->children.Count(); ++i) {
            TPDAUIEngineXml* t = mine->children[i];
            if (t->name == kThemeTag && Attribute(*t, "name") == name) target = t;
        }
        if (!target) {
            target = new TPDAUIEngineXml;
            target->name = kThemeTag;
            for (const char* attribute : {"name", "inheritRulesFromTheme", "title"})
                target->AddAttribute(attribute, Attribute(*d, attribute).c_str());
            mine->AppendChild(target);
        }
        // Inserting at k keeps the default order ahead of the existing rules: D1, D2 merged into
        // M1 gives D1, M1 and then D1, D2, M1. The parent is set by hand because AppendChild can
        // only add at the end. Merging twice would insert the default rules twice.
        for (int k = 0; k < d->children.Count(); ++k) {
            TPDAUIEngineXml* copy = ShallowCopy(*d->children[k]);
            copy->parent = target;
            target->children.Inserta(copy, k);
        }
    }
}

bool TPDAUIEngineTheme::IsExcluded(const char* bitmapName) const {
    std::string name = Lower(bitmapName);
    const size_t cut = name.find(kLandscapeWord);
    if (cut != std::string::npos) name.erase(cut);
    // The search runs from entry to name: "Button_Landscape.png" is cut to "button_", which the
    // entry "button_.png" contains. Entries are compared as stored, so one with capitals in that
    // part does not match.
    for (int i = 0; i < excluded.Count(); ++i)
        if (std::strstr(excluded[i]->c_str(), name.c_str())) return true;
    return false;
}

bool TPDAUIEngineTheme::ApplyToBitmap(const char* bitmapName, TDibIG* bitmap) const {
    if (!bitmap || bitmap->es_Vect()) return false;
    if (IsExcluded(bitmapName)) return false;
    std::string name = Lower(bitmapName);
    const size_t cut = name.find(kLandscapeWord);
    if (cut != std::string::npos) name.erase(cut);
    bool prepared = false;
    // Matching rules add up, each working on the result of the one before. An exact rule must
    // equal the cut name: "bg_landscape.png" is compared as "bg_".
    for (int i = 0; i < imageRules.Count(); ++i) {
        const TThemeRuleImage& rule = *imageRules[i];
        const bool matches =
            rule.exact ? name == rule.image.c_str() : name.find(rule.image.c_str()) != std::string::npos;
        if (!matches) continue;
        for (int f = 0; f < rule.filters.Count(); ++f) {
            // Preparation runs once, before the first filter of whichever rule matches first;
            // later rules continue on the prepared bitmap.
            if (!prepared) {
                PrepareBitmapForFilters(*bitmap);
                prepared = true;
            }
            rule.filters[f]->Apply(bitmap);
        }
        // This holds for a rule with no filters too, so such a rule can shield its bitmaps from
        // the rules after it.
        if (rule.stop) break;
    }
    // Runs even when no rule matched, as callers rely on the premultiplied result whenever true is
    // returned.
    FinishBitmapAfterFilters(*bitmap);
    return true;
}

void TPDAUIEngineTheme::MapColor(const char* pageName, TColorIG& colour) const {
    const char* page = pageName ? pageName : "";
    for (int i = 0; i < colorRules.Count(); ++i) {
        const TThemeRuleColor& rule = *colorRules[i];
        // The page name is not lowered here, although the pattern is, so it has to arrive in lower
        // case to match.
        if (!rule.page.IsEmpty() && !std::strstr(page, rule.page.c_str())) continue;
        if (!(rule.color == colour)) continue;
        // Later rules test the new colour: with A to B followed by B to C, A ends as C, or as B if
        // the first rule stops. In the reverse order A ends as B.
        colour = rule.replaceby;
        if (rule.stop) break;
    }
}

bool TPDAUIEngineTheme::GetStockColor(const char* name, TColorIG& colour) const {
    for (int i = 0; i < stockColors.Count(); ++i) {
        // A null name is looked up as an empty one.
        if (stockColors[i]->name == (name ? name : "")) {
            colour = stockColors[i]->color;
            return true;
        }
    }
    return false;
}

void TPDAUIEngineTheme::Exclude(const char* bitmapName) {
    // Stored without lowering or a check for duplicates; null adds an empty entry. IsExcluded
    // searches with a lower-case name, so callers should pass lower case.
    DString name(bitmapName ? bitmapName : "");
    excluded.Inserta(&name);
}
