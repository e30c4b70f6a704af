// The on-screen keyboard (see keyboard_box.h): layouts, building the keys, enabling them, their commands,
// sizing the bottom row and the compiled record.
//
// Layout text: layouts separated by "|"; the first character of each gives its kind ('@' letters, '#'
// numbers, '!' symbols), every further character is one key, except a space (an empty cell; in a layout
// holding "QWERTY" or "AZERTY" a row break), '~' (a back key) and '^' (a capital key).
//
// Compiled record, after the box record (which holds no keys): showBackKey u8 | view u8 |
// showCapitalLettersAsDefault u8
#include "app/elements/keyboard_box.h"

#include <algorithm>
#include <cstring>

#include "app/elements/label.h"
#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "base/buffered_file.h"
#include "base/dustring.h"

using namespace widgets;

namespace {

constexpr char16_t kLetters = u'@';
constexpr char16_t kNumbers = u'#';
constexpr char16_t kSymbols = u'!';
constexpr char16_t kEmptyCell = u' ';
constexpr char16_t kBackCell = u'~';
constexpr char16_t kCapitalCell = u'^';
// The tags of the back and capital keys are the character codes of their layout cells, '~' (126)
// and '^' (94), so SetEnabledKeys can tell them from ordinary keys.
constexpr int32_t kBackTag = 126;
constexpr int32_t kCapitalTag = 94;
// A plain numeric layout is shown in the order of a keypad.
constexpr char kPlainNumbers[] = "#0123456789";
// After the kind character come twelve keys, which fill the 3 x 4 grid of a numeric layout: 789,
// 456, 123, 0-+.
constexpr char kKeypadNumbers[] = "#7894561230-+";
// Key repeat intervals (ms): first press, first repeat, later repeats.
constexpr uint32_t kFirstInterval = 10;
constexpr uint32_t kRepeatDelay = 500;
constexpr uint32_t kRepeatInterval = 50;
constexpr char kUnkey[] = "unkey";
constexpr char kChangeView[] = "changeview";
constexpr char kCapital[] = "capital";
// Queued by the keyboard to itself; no key raises it.
constexpr char kRebuildCommand[] = "rebuildKeyGrid";
constexpr char kCapitalImage[] = "commonCapital";
constexpr char kCapitalPressedImage[] = "commonCapitalPressed";
constexpr char kBackImage[] = "commonBackspace";
constexpr char kBackPressedImage[] = "commonBackspacePressed";
// The language whose letters come from its own layout.
constexpr int32_t kOwnLettersLanguage = 14;
// A 240 x 240 screen of such a skin has room for an 80-pixel keyboard only.
constexpr char kSmallSquareSkin[] = "morlecca";
constexpr int kSmallSquareSide = 240;
constexpr int kSmallSquareKeyboardHeight = 80;
// Screens at most this wide (times the scale) label the space key "_".
constexpr float kNarrowScreen = 320.0f;
constexpr char kSpaceText[] = "{E220}";
// Fixed key widths at skin scale 1, and the smallest label size of the layout switch.
constexpr float kWideKey = 35.0f;
constexpr float kNarrowKey = 33.0f;
constexpr int kChangeViewFontReduction = 8;
constexpr int kChangeViewFontMinimum = 14;
// The template's paddings depend on whether the skin scale is above this.
constexpr float kPaddingScale = 1.4f;

bool Has(const DString& text, const char* part) {
    return text.c_str() && std::strstr(text.c_str(), part) != nullptr;
}

// An empty layout gives 0, which matches none of the three kinds.
char16_t Kind(const DString& layout) {
    return layout.IsEmpty() ? 0 : char16_t(static_cast<unsigned char>(layout.c_str()[0]));
}

// Pixels kept as they are through a later recomputation from the written value.
void SetPixels(int32_t& pixels, int32_t& written, int32_t& unit, int value) {
    // A scale of 0 or less counts as 1, so the division below is always defined. At scale 2, 80
    // pixels are written as 40.
    const float scale = SkinScale() > 0.0f ? SkinScale() : 1.0f;
    pixels = value;
    written = int32_t(float(value) / scale);
    unit = kSizePixels;
}

DString TextOf(char16_t c) {
    const char16_t w[2] = {c, 0};
    return DString(w);
}

// The conversion goes through the string classes; when it yields nothing, the character comes back
// unchanged.
char16_t LowerCaseChar(char16_t c) {
    DString s(TextOf(c));
    s.A_Minusculas();
    DUString u;
    u << s;
    return u.strlen() > 0 ? u[0] : c;
}

} // namespace

TPDAUIEngineElementKeyboardBox::TPDAUIEngineElementKeyboardBox() {
    typeName = "keyboardbox";
    layoutColumns = 9;
    layoutRows = 3;
    isFocusable = 1;
}

char16_t TPDAUIEngineElementKeyboardBox::UpperCaseChar(char16_t c) {
    DString s(TextOf(c));
    s.A_Mayusculas();
    DUString u;
    u << s;
    return u.strlen() > 0 ? u[0] : c;
}

// The kind character is cut off, so position 0 is the first key. An index out of range gives an
// empty text, and the empty check keeps substr(1) from throwing on a layout without any character.
std::u16string TPDAUIEngineElementKeyboardBox::Keys(int index) const {
    if (index < 0 || index >= layouts.Count()) return {};
    DUString u;
    u << *layouts[index];
    const std::u16string all(u.c_str());
    return all.empty() ? all : all.substr(1);
}

// ---- Layouts

void TPDAUIEngineElementKeyboardBox::SetLayouts(const DString& text) {
    layouts.Vacia();
    const char* s = text.c_str() ? text.c_str() : "";
    for (;;) {
        const char* bar = std::strchr(s, '|');
        DString part;
        part.strncpy(s, bar ? int(bar - s) : int(std::strlen(s)));
        part.SetCodepage(text.GetCodepage());
        layouts.Inserta(&part);
        if (!bar) break;
        s = bar + 1;
    }
    const int letterLayout =
        TPDAUIEngineSkinSettings::Current() ? TPDAUIEngineSkinSettings::Current()->keyboardLetterLayout : 1;
    // Goes backwards because a removal shifts the entries after it. Setting 0 keeps alphabetical
    // layouts, 1 QWERTY and 2 AZERTY. A letter layout holding none of the three sequences, as
    // another alphabet would, stays under every setting, and so do number and symbol layouts.
    for (int i = layouts.Count() - 1; i >= 0; --i) {
        const DString& l = *layouts[i];
        if (Kind(l) != kLetters) continue;
        const bool alphabetical = Has(l, "ABCDEF");
        const bool qwerty = Has(l, "QWERTY");
        const bool azerty = Has(l, "AZERTY");
        bool drop = false;
        if (letterLayout == 0) drop = !alphabetical && (qwerty || azerty);
        if (letterLayout == 1) drop = alphabetical || (azerty && !qwerty);
        if (letterLayout == 2) drop = alphabetical || qwerty;
        if (drop) layouts.Elimina(i);
    }
    for (int i = 0; i < layouts.Count(); ++i)
        if (*layouts[i] == kPlainNumbers) {
            // Read before the text is replaced and set again afterwards, so the reordered layout
            // keeps its codepage.
            const int cp = layouts[i]->GetCodepage();
            *layouts[i] = kKeypadNumbers;
            layouts[i]->SetCodepage(cp);
        }
    // When every layout was dropped this leaves -1, an index that ShowLayout refuses.
    if (layoutIndex < 0) layoutIndex = 0;
    if (layoutIndex >= layouts.Count()) layoutIndex = layouts.Count() - 1;
}

// Copies the look and timer settings of keyTemplate, so the template must be filled before the
// first call. The key is in no child list yet; the caller has to add it to a box.
TPDAUIEngineElementButton* TPDAUIEngineElementKeyboardBox::NewKey(const DString& text, const char* command) const {
    auto* key = new TPDAUIEngineElementButton;
    key->CopyFrom(keyTemplate);
    key->label = text;
    key->onCommand = command;
    return key;
}

// A key is allowed by its own character or by its upper-case form: 'a' (97) is enabled by "A", but
// 'A' is not enabled by "a". The text "*" enables every key.
bool TPDAUIEngineElementKeyboardBox::KeyEnabled(int32_t code, const std::u16string& allowed) const {
    if (enabledKeys == "*") return true;
    const char16_t c = char16_t(code);
    return allowed.find(c) != std::u16string::npos || allowed.find(UpperCaseChar(c)) != std::u16string::npos;
}

// Rebuilds the grid for one layout: deletes the old keys, creates one cell for each character,
// decides which bottom-row keys are visible, labels the switch key after the next layout and sets
// the table size. It must not run from the command of a grid key, since that key would be deleted
// under its caller; such callers use QueueRebuild. Before Load has built the boxes it does
// nothing, and an index past the end shows layout 0.
void TPDAUIEngineElementKeyboardBox::ShowLayout(int index) {
    if (index < 0 || layouts.Count() == 0 || !keyGrid || !bottomRow) return;
    if (index >= layouts.Count()) index = 0;
    layoutIndex = index;
    keyGrid->RemoveAllChildren();
    const DString& layout = *layouts[index];
    const std::u16string keys = Keys(index);
    // The bottom-row capital key holds the capital state for the whole keyboard, even while it is
    // hidden.
    const bool capitals = capitalKey->pressed != 0;
    bool hasBack = false;
    bool hasCapital = false;
    for (char16_t c : keys) {
        // The blank label fills a table cell. In a QWERTY or AZERTY layout it also marks the row
        // break, because it is not a button.
        if (c == kEmptyCell) {
            keyGrid->AddChild(new TPDAUIEngineElementLabel);
        } else if (c == kBackCell) {
            TPDAUIEngineElementButton* key = NewKey(DString(), "back");
            key->image = kBackImage;
            key->imagePressed = kBackPressedImage;
            key->tagValue = kBackTag;
            key->visible = showBackKey;
            key->enabled = backKey->enabled;
            keyGrid->AddChild(key);
            key->tagValue = kBackTag;
            hasBack = true;
        } else if (c == kCapitalCell) {
            TPDAUIEngineElementButton* key = NewKey(DString(), kCapital);
            key->image = kCapitalImage;
            key->imagePressed = kCapitalPressedImage;
            key->autoPress = 1;
            // Copied from the bottom-row key, so a rebuild does not release the capital key of the
            // grid.
            key->pressed = capitalKey->pressed;
            key->enabled = capitalKey->enabled;
            keyGrid->AddChild(key);
            key->tagValue = kCapitalTag;
            hasCapital = true;
        } else {
            // Letter cells are shown in lower case unless capitals are on. The cell 'A' gives the
            // label "a", the command "key97" and the tag 97, and with capitals "A", "key65" and
            // 65.
            const char16_t shown = capitals ? c : LowerCaseChar(c);
            DString command("key");
            command << int(shown);
            TPDAUIEngineElementButton* key = NewKey(TextOf(shown), command.c_str());
            // The lookup uses the layout's own character, not the lower-case one shown. Zero is
            // excluded because strchr would find the terminator and report a match.
            const char low = char(c & 0xFF);
            key->enabled = enabledKeys == "*" || (low != 0 && std::strchr(enabledKeys.c_str(), low) != nullptr);
            keyGrid->AddChild(key);
            key->tagValue = shown;
        }
    }
    // The bottom-row back and capital keys step aside when the grid has its own, so each is
    // offered once. Number and symbol layouts hide the bottom capital key further down in any
    // case.
    if (showBackKey) backKey->visible = !hasBack;
    capitalKey->visible = !hasCapital;

    if (layouts.Count() == 1) {
        changeViewKey->visible = 0;
    } else {
        changeViewKey->visible = 1;
        // The switch key names the layout it leads to, not the one shown. After the last layout
        // comes the first: with three layouts, index 2 leads to 0.
        const int next = (layoutIndex + 1) % layouts.Count();
        const DString& nextLayout = *layouts[next];
        const char16_t kind = Kind(nextLayout);
        if (kind == kLetters) {
            // The first three letters stand for the layout, so "@QWERTY..." is announced as "qwe".
            // A layout with fewer keys gives a shorter label.
            const std::u16string letters = Keys(next).substr(0, 3);
            std::u16string lower;
            for (char16_t c : letters)
                lower += LowerCaseChar(c);
            changeViewKey->label = DString(lower.c_str());
        } else if (kind == kNumbers) {
            changeViewKey->label = "123 ";
        } else if (kind == kSymbols) {
            changeViewKey->label = "!#@";
        } else {
            changeViewKey->label = "";
        }
    }

    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    const bool landscape = s && s->landscape;
    const char16_t kind = Kind(layout);
    // Each kind sets its own table size and chooses between the dot key and the space key. A
    // layout of another kind matches no branch and keeps the size and keys of the layout shown
    // before.
    if (kind == kNumbers) {
        capitalKey->visible = 0;
        spaceKey->visible = 0;
        dotKey->visible = 1;
        keyGrid->layoutColumns = 3;
        keyGrid->layoutRows = 4;
    } else if (kind == kSymbols) {
        capitalKey->visible = 0;
        dotKey->visible = 0;
        spaceKey->visible = 1;
        keyGrid->layoutColumns = landscape ? 9 : 8;
        keyGrid->layoutRows = 4;
    } else if (kind == kLetters && (Has(layout, "QWERTY") || Has(layout, "AZERTY"))) {
        dotKey->visible = 0;
        spaceKey->visible = 1;
        TPDAUIEngineElementBox* rows[3];
        // The grid becomes one column of three row boxes, so that rows can hold different numbers
        // of keys. The boxes go in at positions 0 to 2, ahead of the keys already created, which
        // therefore start at 3.
        for (int r = 0; r < 3; ++r) {
            rows[r] = new TPDAUIEngineElementBox;
            rows[r]->layout = kLayoutTable;
            rows[r]->layoutRows = 1;
            rows[r]->layoutColumns = 0;
            rows[r]->pack = kAlignCenter;
            rows[r]->align = kAlignCenter;
            rows[r]->padding.innerPixels = keyGrid->padding.innerPixels;
            rows[r]->padding.innerWritten = keyGrid->padding.innerWritten;
            rows[r]->padding.innerUnit = keyGrid->padding.innerUnit;
            keyGrid->InsertChild(rows[r], r);
        }
        // Each blank cell moves on to the next row: "@QWERTYUIOP ASDFGHJKL ZXCVBNM" fills rows of
        // 10, 9 and 7 keys. Keys after a third break are left out.
        int row = 0;
        for (int i = 3; i < keyGrid->GetChildCount(); ++i) {
            TPDAUIEngineElement* cell = keyGrid->ChildAt(i);
            auto* key = dynamic_cast<TPDAUIEngineElementButton*>(cell);
            if (!key) {
                ++row;
                continue;
            }
            if (row >= 3) continue;
            // The row gets a copy because the original is deleted with the other loose cells
            // below. The tag is set by hand once the copy is in its row, since SetEnabledKeys
            // depends on it.
            TPDAUIEngineElement* copy = key->Clone();
            if (!copy) continue;
            copy->flex = 1;
            rows[row]->AddChild(copy);
            copy->tagValue = key->tagValue;
            ++rows[row]->layoutColumns;
        }
        // Removing always at position 3 takes away the loose cells one by one and leaves just the
        // three rows.
        while (keyGrid->GetChildCount() > 3)
            keyGrid->RemoveChild(keyGrid->ChildAt(3));
        keyGrid->layoutColumns = 1;
        keyGrid->layoutRows = 3;
        // All rows get the column count of the longest, so with 10, 9 and 7 keys each row is
        // divided into 10.
        int widest = 0;
        for (TPDAUIEngineElementBox* r : rows)
            widest = std::max(widest, r->layoutColumns);
        for (TPDAUIEngineElementBox* r : rows)
            r->layoutColumns = widest;
        // Returns here because the size check below compares the number of characters with the
        // grid's own cells, which are now three rows and not keys.
        capitalKey->visible = !hasCapital;
        return;
    } else if (kind == kLetters) {
        dotKey->visible = 0;
        spaceKey->visible = 1;
        capitalKey->visible = !hasCapital;
        keyGrid->layoutColumns = landscape ? 10 : 7;
        keyGrid->layoutRows = landscape ? 3 : 4;
    }
    // Signed, so a layout of one character or none gives a negative number and the loop below does
    // not run.
    const int64_t needed = int64_t(layout.strlen()) - 2;
    if (keyGrid->layoutColumns < 1) keyGrid->layoutColumns = 1;
    if (keyGrid->layoutRows < 1) keyGrid->layoutRows = 1;
    // Columns and rows grow together: 7 x 4 = 28 cells become 8 x 5 = 40, then 9 x 6 = 54. Both
    // are at least 1 here, so the product rises at every step and the loop ends.
    while (int64_t(keyGrid->layoutColumns) * keyGrid->layoutRows < needed) {
        ++keyGrid->layoutColumns;
        ++keyGrid->layoutRows;
    }
}

// Picks the last letter layout in the list, since the loops run on after a match. For the language
// with its own letters, a layout that starts with none of the three Latin sequences comes first;
// "@ABC" can match only at the kind character. Without any letter layout the current one is built
// again.
void TPDAUIEngineElementKeyboardBox::ShowLetterKeys() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    int choice = -1;
    if (s && s->idLang == kOwnLettersLanguage) {
        for (int i = 0; i < layouts.Count(); ++i) {
            const DString& l = *layouts[i];
            if (Kind(l) == kLetters && !Has(l, "@ABC") && !Has(l, "@QWE") && !Has(l, "@AZER")) choice = i;
        }
    }
    if (choice < 0)
        for (int i = 0; i < layouts.Count(); ++i)
            if (Kind(*layouts[i]) == kLetters) choice = i;
    ShowLayout(choice >= 0 ? choice : layoutIndex);
}

// The last numeric layout wins; when there is none, the current layout is built again.
void TPDAUIEngineElementKeyboardBox::ShowNumericKeys() {
    int choice = layoutIndex;
    for (int i = 0; i < layouts.Count(); ++i)
        if (Kind(*layouts[i]) == kNumbers) choice = i;
    ShowLayout(choice);
}

// A numeric layout stands in when the list has no symbol layout, and without either the current
// layout is built again.
void TPDAUIEngineElementKeyboardBox::ShowSymbolKeys() {
    int choice = layoutIndex;
    for (int i = 0; i < layouts.Count(); ++i) {
        const char16_t kind = Kind(*layouts[i]);
        if (kind == kSymbols) {
            choice = i;
        } else if (kind == kNumbers && choice == layoutIndex) {
            choice = i;
        }
    }
    ShowLayout(choice);
}

// Stores the text, applies it to the keys now in the grid and moves the focus off a key that has
// just been disabled. Before Load the text is only stored, and ShowLayout uses it when it creates
// the keys.
void TPDAUIEngineElementKeyboardBox::SetEnabledKeys(const DString& text) {
    enabledKeys = text;
    if (!keyGrid || !spaceKey) return;
    DUString u;
    u << text;
    const std::u16string allowed(u.c_str());
    for (int i = 0; i < keyGrid->GetChildCount(); ++i) {
        TPDAUIEngineElement* child = keyGrid->ChildAt(i);
        auto* row = dynamic_cast<TPDAUIEngineElementBox*>(child);
        if (!row) {
            child->enabled = KeyEnabled(child->tagValue, allowed);
            continue;
        }
        // In a QWERTY or AZERTY layout the keys sit one level deeper, inside the row boxes. Back
        // and capital keys there follow their bottom-row counterparts instead of the allowed text.
        for (int k = 0; k < row->GetChildCount(); ++k) {
            TPDAUIEngineElement* key = row->ChildAt(k);
            if (key->tagValue == kBackTag) {
                key->enabled = backKey->enabled;
            } else if (key->tagValue == kCapitalTag) {
                key->enabled = capitalKey->enabled;
                key->pressed = capitalKey->pressed;
            } else {
                key->enabled = KeyEnabled(key->tagValue, allowed);
            }
        }
    }
    // The space key is allowed by a space, by "_" or by the "*" that allows everything.
    spaceKey->enabled = Has(text, " ") || Has(text, "_") || Has(text, "*");
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    TPDAUIEngineElement* focused = p ? p->focused : nullptr;
    // Applies only to a focused key placed directly in the grid. The nearest enabled key before it
    // is preferred, then the nearest one after it; when the whole grid is disabled, the page moves
    // the focus to its previous element.
    if (focused && focused->parent == keyGrid && !focused->enabled) {
        const int at = keyGrid->IndexOfChild(focused);
        TPDAUIEngineElement* next = nullptr;
        for (int i = at - 1; i >= 0 && !next; --i)
            if (keyGrid->ChildAt(i)->enabled) next = keyGrid->ChildAt(i);
        for (int i = at + 1; i < keyGrid->GetChildCount() && !next; ++i)
            if (keyGrid->ChildAt(i)->enabled) next = keyGrid->ChildAt(i);
        if (next) {
            p->SetFocus(next, false);
        } else {
            p->FocusPrevious();
        }
    }
    RequestRepaint();
}

void TPDAUIEngineElementKeyboardBox::RebuildKeys() {
    ShowLayout(layoutIndex);
    RequestRelayout();
    RequestRepaint();
}

// Puts the rebuild off until the posted command arrives, because the caller may be handling the
// command of a key that the rebuild deletes. Requests made while one is queued are merged into it;
// the enable flag is set before that test, so a later request can still add it. Without an engine
// the rebuild runs at once.
void TPDAUIEngineElementKeyboardBox::QueueRebuild(bool thenEnableKeys) {
    if (thenEnableKeys) enableAfterRebuild = 1;
    if (rebuildQueued) return;
    if (!engine) {
        RebuildKeys();
        return;
    }
    rebuildQueued = 1;
    PostCommand(kRebuildCommand, 0, 0, nullptr);
}

// ---- Commands

void TPDAUIEngineElementKeyboardBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& name = command.name;
    TPDAUIEngineElement* sender = command.sender;
    if (name == kRebuildCommand) {
        if (!rebuildQueued) return; // only the keyboard's own queued rebuild
        // Cleared before the rebuild, so a request made while it runs can queue a new one.
        rebuildQueued = 0;
        RebuildKeys();
        if (enableAfterRebuild) {
            enableAfterRebuild = 0;
            // A copy is passed because SetEnabledKeys assigns its argument to enabledKeys, which
            // the argument would otherwise refer to.
            SetEnabledKeys(DString(enabledKeys));
        }
        return;
    }
    if (name == kChangeView) {
        // The layout can change at once here: the switch key sits in the bottom row, which
        // ShowLayout does not empty. The relayout is needed because the new layout may have other
        // columns and rows.
        if (layouts.Count() > 0) ShowLayout((layoutIndex + 1) % layouts.Count());
        SetEnabledKeys(DString(enabledKeys));
        TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
        if (p) p->Relayout();
        return;
    }
    if (name == kCapital) {
        // The pressed key may be the one in the grid, so its state is first copied to capitalKey,
        // from which ShowLayout takes the case of the letters.
        if (auto* button = dynamic_cast<TPDAUIEngineElementButton*>(sender); button && capitalKey)
            capitalKey->pressed = button->pressed;
        // The sender may be a capital key of the grid, which the rebuild deletes.
        QueueRebuild(true);
        return;
    }
    if (name == "back" || name == "space" || name == "left" || name == "right" || name.StartsWith("key")) {
        // A key held down speeds up in steps: its first command changes the interval from 10 to
        // 500 ms, the second from 500 to 50, and there it stays until the release.
        if (sender && sender->pressed) {
            if (sender->timerInterval == kFirstInterval) {
                sender->timerInterval = kRepeatDelay;
            } else if (sender->timerInterval == kRepeatDelay) {
                sender->timerInterval = kRepeatInterval;
            }
        }
        if (parent) parent->OnCommand(command);
        QueueRebuild(false);
        return;
    }
    if (name == kUnkey) {
        // The release sets the interval back to 10 ms, so the next press again starts with a quick
        // first command and a long pause.
        if (sender) sender->timerInterval = kFirstInterval;
        return;
    }
    if (!name.IsEmpty() && parent) parent->OnCommand(command);
}

// ---- Loading and layout

bool TPDAUIEngineElementKeyboardBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                          TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                          TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElementBox::Load(newEngine, newPage, newParent, node, stream);
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    const float scale = SkinScale() > 0.0f ? SkinScale() : 1.0f;
    if (s && s->width == kSmallSquareSide && s->height == kSmallSquareSide && Has(s->name, kSmallSquareSkin)) {
        // Equal minimum and maximum fix the height at 80 pixels.
        SetPixels(minimumHeight, minimumHeightWritten, minimumHeightUnit, kSmallSquareKeyboardHeight);
        SetPixels(maximumHeight, maximumHeightWritten, maximumHeightUnit, kSmallSquareKeyboardHeight);
    }
    // No keys are built while skins are compiled, and a keyboard that already has its grid is not
    // built a second time.
    if (!engine || engine->compilingSkins || keyGrid) return ok;
    SetLayouts(engine->keyboardLayouts);

    // The keys take over the keyboard's own look. This has to come before the keyboard's normal
    // border and background are cleared below, or the keys would lose theirs as well.
    for (int i = 0; i < kStateCount; ++i) {
        keyTemplate.border[i] = border[i];
        keyTemplate.background[i] = background[i];
        keyTemplate.foreground[i] = foreground[i];
    }
    keyTemplate.font = font;
    keyTemplate.padding = padding;
    keyTemplate.isFocusable = isFocusable;
    TPDAUIEnginePadding& p = keyTemplate.padding;
    // Two pixels go to the top up to scale 1.4 and to the bottom from 1.4 on: scale 1 gives 2 and
    // 0, scale 2 gives 0 and 2, and exactly 1.4 gives 2 and 2.
    SetPixels(p.topPixels, p.topWritten, p.topUnit, scale <= kPaddingScale ? 2 : 0);
    SetPixels(p.rightPixels, p.rightWritten, p.rightUnit, 1);
    SetPixels(p.bottomPixels, p.bottomWritten, p.bottomUnit, scale >= kPaddingScale ? 2 : 0);
    keyTemplate.timerInterval = kFirstInterval;
    keyTemplate.onMultipleCommandEnd = kUnkey;
    keyTemplate.raiseMultipleCommandsWhenPressed = 0;
    border[kStateNormal].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundNone;
    // The template is loaded with the keyboard as parent but is not added to its children; it
    // serves only as the source for NewKey.
    keyTemplate.Load(engine, page, this);

    keyGrid = new TPDAUIEngineElementBox;
    keyGrid->layout = kLayoutTable;
    keyGrid->flex = 1;
    SetPixels(keyGrid->padding.innerPixels, keyGrid->padding.innerWritten, keyGrid->padding.innerUnit, 1);
    keyGrid->isFocusable = isFocusable;
    bottomRow = new TPDAUIEngineElementBox;
    bottomRow->layout = kLayoutHorizontal;
    SetPixels(bottomRow->padding.innerPixels, bottomRow->padding.innerWritten, bottomRow->padding.innerUnit, 1);
    AddChild(keyGrid);
    AddChild(bottomRow);

    // The table pairs a member with its command and width, so one list serves both to create the
    // keys and to add them. Its order is their order in the bottom row.
    struct Fixed {
        TPDAUIEngineElementButton* TPDAUIEngineElementKeyboardBox::*key;
        const char* command;
        float width; // at skin scale 1; 0 for none
    };
    using K = TPDAUIEngineElementKeyboardBox;
    static constexpr Fixed kFixed[] = {
        {&K::changeViewKey, kChangeView, kWideKey},
        {&K::dotKey, "key46", kWideKey},
        {&K::spaceKey, "space", 0.0f},
        {&K::capitalKey, kCapital, kNarrowKey},
        {&K::leftKey, "left", kNarrowKey},
        {&K::rightKey, "right", kNarrowKey},
        {&K::backKey, "back", kNarrowKey},
    };
    const int screenWidth = s ? s->width : 240;
    for (const Fixed& f : kFixed) {
        TPDAUIEngineElementButton* key = NewKey(DString(), f.command);
        this->*f.key = key;
        if (f.width > 0.0f) {
            // At scale 1.5 a width of 35 becomes 52 pixels (52.5 cut), while the written value
            // stays the unscaled 35.
            key->minimumWidth = int(scale * f.width);
            key->minimumWidthWritten = int(f.width);
            key->minimumWidthUnit = kSizePixels;
        }
        key->isFocusable = isFocusable;
    }
    changeViewKey->label = "123";
    // A font size of 30 gives 22; a size of 20 would give 12 and is raised to 14.
    changeViewKey->font.size = std::max(font.size - kChangeViewFontReduction, kChangeViewFontMinimum);
    changeViewKey->font.sizeNumber = changeViewKey->font.size;
    changeViewKey->font.sizeUnit = kSizePixels;
    changeViewKey->font.stockFont = nullptr;
    dotKey->label = "  .  ";
    // At scale 1 a screen of up to 320 pixels gets the short label, at scale 2 one of up to 640.
    spaceKey->label = float(screenWidth) <= scale * kNarrowScreen ? DString("_") : engine->TranslateText(kSpaceText);
    spaceKey->flex = 1;
    capitalKey->image = kCapitalImage;
    capitalKey->imagePressed = kCapitalPressedImage;
    capitalKey->autoPress = 1;
    capitalKey->pressed = showCapitalLettersAsDefault;
    leftKey->label = "  <  ";
    rightKey->label = "  >  ";
    backKey->image = kBackImage;
    backKey->imagePressed = kBackPressedImage;
    backKey->visible = showBackKey;
    for (const Fixed& f : kFixed)
        bottomRow->AddChild(this->*f.key);
    changeViewKey->GetFont();
    TPDAUIEngineResourceCache* resources = ResourceContext();
    if (resources) {
        for (TPDAUIEngineElementButton* key : {spaceKey, backKey})
            for (TPDAUIEngineBackground& b : key->background)
                if (!b.image.IsEmpty()) b.bitmap = resources->GetBitmap(b.image.c_str());
    }
    SetPixels(bottomRow->margin.topPixels, bottomRow->margin.topWritten, bottomRow->margin.topUnit, 1);
    // The keyboard itself stops taking the focus only now, after the template, the grid and the
    // fixed keys have copied the flag.
    isFocusable = 0;

    // The view is the kind character of the wanted layout. With any other value the first layout
    // in the list is shown.
    switch (view) {
    case '@':
        ShowLetterKeys();
        break;
    case '#':
        ShowNumericKeys();
        break;
    case '!':
        ShowSymbolKeys();
        break;
    default:
        ShowLayout(0);
        break;
    }
    RequestRelayout();
    RequestRepaint();
    return ok;
}

// Lays out twice. The first pass gives the grid its width, from which the bottom-row sizes are
// worked out; the second pass places everything with those sizes.
void TPDAUIEngineElementKeyboardBox::SetBounds(int x, int y, int w, int h) {
    TPDAUIEngineElementBox::SetBounds(x, y, w, h);
    if (!keyGrid || !bottomRow) return;
    const int gap = keyGrid->padding.innerPixels;
    const int columns = std::max(1, keyGrid->layoutColumns);
    const int rows = std::max(1, keyGrid->layoutRows);
    // One gap is taken off for each column: a grid 240 wide with 10 columns and a gap of 1 gives
    // (240 - 10) / 10 = 23.
    const int keyWidth = (keyGrid->width - columns * gap) / columns;
    // The bottom row counts as one more row. A height of 200 with 3 rows, a gap of 1 and no
    // padding gives (200 - 4) / 4 + 1 = 50.
    const int keyHeight = (height - gap * (rows + 1) - padding.topPixels - padding.bottomPixels) / (rows + 1) + 1;
    // When the sizes already fit, the second pass is spared.
    if (changeViewKey->minimumWidth == keyWidth && bottomRow->minimumHeight == keyHeight) return;
    // One column means the grid holds row boxes, so its column count says nothing about the keys.
    // A tenth of the keyboard is taken instead: 240 wide with a gap of 1 gives 25, and a back key
    // of (25 + 1) * 2 + 1 = 53, about two keys.
    const int wk = columns == 1 ? gap + width / 10 : keyWidth;
    int change = wk, leftW = wk, rightW = wk + 1, back = (wk + gap) * 2 + 1;
    // With few columns a key is wide, so the two arrows share the width of one. Rounding the right
    // one up loses no pixel: 79 is split into 39 and 40.
    if (columns == 3) {
        change = wk / 2;
        leftW = wk / 2;
        rightW = (wk + 1) / 2;
        back = wk + 1;
    } else if (columns > 1 && columns <= 5) {
        leftW = wk / 2;
        rightW = (wk + 1) / 2;
        back = wk + 1;
    }
    const float scale = SkinScale() > 0.0f ? SkinScale() : 1.0f;
    SetPixels(changeViewKey->minimumWidth, changeViewKey->minimumWidthWritten, changeViewKey->minimumWidthUnit, change);
    SetPixels(leftKey->minimumWidth, leftKey->minimumWidthWritten, leftKey->minimumWidthUnit, leftW);
    SetPixels(rightKey->minimumWidth, rightKey->minimumWidthWritten, rightKey->minimumWidthUnit, rightW);
    SetPixels(backKey->minimumWidth, backKey->minimumWidthWritten, backKey->minimumWidthUnit, back);
    for (TPDAUIEngineElementButton* key : {backKey, capitalKey}) {
        key->minimumWidthWritten = key->maximumWidthWritten = int(float(wk) / scale);
        key->minimumWidthUnit = key->maximumWidthUnit = kSizePixels;
    }
    bottomRow->minimumHeight = keyHeight;
    bottomRow->minimumHeightWritten = int(float(keyHeight) / scale);
    bottomRow->minimumHeightUnit = kSizePixels;
    TPDAUIEngineElementBox::SetBounds(x, y, w, h);
}

// ---- Attributes and record

void TPDAUIEngineElementKeyboardBox::SetAttribute(const char* n, const char* v) {
    if (!n) return;
    if (!v) v = "";
    if (Is(n, "showBackKey")) {
        showBackKey = Flag(v);
        if (backKey) backKey->visible = showBackKey;
    } else if (Is(n, "showCapitalLettersAsDefault")) {
        showCapitalLettersAsDefault = Flag(v);
    } else if (Is(n, "view")) {
        // Only the first character counts, and an empty value keeps the view as it was.
        if (*v) view = *v;
    } else {
        TPDAUIEngineElementBox::SetAttribute(n, v);
    }
}

DString TPDAUIEngineElementKeyboardBox::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "showBackKey")) return TrueOrFalse(showBackKey);
    if (Is(n, "showCapitalLettersAsDefault")) return TrueOrFalse(showCapitalLettersAsDefault);
    if (Is(n, "view")) {
        const char text[2] = {view, 0};
        return DString(text);
    }
    return TPDAUIEngineElementBox::GetAttribute(n);
}

bool TPDAUIEngineElementKeyboardBox::SaveRecord(TFicheroZVK& file) {
    // The keys are built again when the page loads: the record holds the keyboard alone.
    VectorP<TPDAUIEngineElement> built(10, 10, true);
    // The children are exchanged for an empty list while the box writes its record, and exchanged
    // back before the result is tested, so the keys are in place again even after a failed write.
    built.Swap(children);
    const bool ok = TPDAUIEngineElementBox::SaveRecord(file);
    built.Swap(children);
    if (!ok) return false;
    file << showBackKey << static_cast<unsigned char>(view) << showCapitalLettersAsDefault;
    return true;
}

// Reads the three values in the order SaveRecord wrote them. One test at the end covers them all,
// so on failure some members may already have changed.
bool TPDAUIEngineElementKeyboardBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    ReadRecordFlag(file, showBackKey);
    unsigned char v = 0;
    file >> v;
    view = static_cast<char>(v);
    ReadRecordFlag(file, showCapitalLettersAsDefault);
    return !RecordReadFailed(file);
}
