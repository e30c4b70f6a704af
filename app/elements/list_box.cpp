// The list box (see list_box.h): items, attributes, loading, copying and the compiled record.
//
// Compiled record, after the element record (values little-endian):
//   selectedIndex i32 | hideImages u8 | showDescription, showCheckBox, showImage, showLabel u8 |
//   showLabelMultilines i32 | showHorizontal, showCheckBoxAtRight u8 | itemWidth i32 (at skin scale 1) |
//   five label colours u32 | ten item backgrounds | five item borders | five description colours u32 |
//   onSelectedIndexChangedCommand, onSelectedCheckedUncheckedCommand text | scroll bar settings record |
//   raiseCommandOnMouseDown u8 | scroll mode i8 | item padding | item margins (padding records) |
//   minimum item height number i32 (pixels at skin scale 1 without unit) | its unit u8 |
//   minimumItemWidth i32 (at skin scale 1) | focusSelectedItemAlways, raise...WhenUncheckedByKey u8 |
//   listScale f32 | description font record
#include "app/elements/list_box.h"

#include <cmath>
#include <cstring>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/skin/resource_cache.h"
#include "base/buffered_file.h"
#include "graphics/dib.h"

using namespace widgets;

namespace {

// The largest list scale a skin scale above it keeps.
constexpr float kMaxListScale = 1.5f;
// Width of the check box of a vector image, at skin scale 1.
constexpr int kVectorCheckBoxWidth = 23;
constexpr char kExpanderImage[] = "tree_Expander_zq";
// "fontItemDescription" prefixes a description font attribute.
constexpr char kDescriptionFontPrefixListBox[] = "fontItemDescription";
// sizeof counts the closing zero of the text, so one is taken off: the prefix is 19 characters
// long.
constexpr size_t kDescriptionFontPrefixLength = sizeof kDescriptionFontPrefixListBox - 1;

const TColorIG kListGrey(64, 64, 66);
const TColorIG kListGreen(162, 189, 48);

// A pixel value of a number times a factor, kept within 32 bits.
int32_t Scaled(double number, double factor) {
    const double v = number * factor;
    // A NaN is the one value that differs from itself; it becomes 0.
    if (!(v == v)) return 0;
    // The limits are tested before the cast, because converting a double outside the int32 range
    // is undefined behaviour.
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    // The cast cuts towards zero: 7 at factor 1.5 is 10.5 and gives 10, and -7 gives -10.
    return static_cast<int32_t>(v);
}

// Stores one padding or margin side three ways: the number as written, the pixel unit, and the
// pixels at the current skin scale. A 5 at scale 1.5 keeps 5 as written and 7 as pixels, so the
// written number survives the rounding.
void SetSide(int32_t& pixels, int32_t& written, int32_t& unit, int32_t value) {
    written = value;
    unit = kSizePixels;
    pixels = Scaled(value, SkinScale());
}

// Ties an attribute name to its slot in one of the list's per-state arrays. SetAttribute walks
// these tables, so a new state name needs a row here and no new branch there.
struct ColourName {
    const char* name;
    int index;
};
constexpr ColourName kItemColours[] = {
    {"foregroundItem", 0},        {"foregroundItemFocus", 1},    {"foregroundItemHover", 2},
    {"foregroundItemPressed", 3}, {"foregroundItemDisabled", 4},
};
// The slots follow DescriptionStyle, not ItemStyle: pressed is 1, focus 2 and hover 3. An
// ItemStyle value used on this array would pick the wrong colour.
constexpr ColourName kDescriptionColours[] = {
    {"foregroundItemDescription", 0},         {"foregroundItemPressedDescription", 1},
    {"foregroundItemFocusDescription", 2},    {"foregroundItemHoverDescription", 3},
    {"foregroundItemDisabledDescription", 4},
};
// Slots 0 to 4 are the plain set in ItemStyle order and 5 to 9 the H set in the same order, so an
// H slot is its plain slot plus 5: hover is 2 and hover H is 7.
constexpr ColourName kBackgrounds[] = {
    {"backgroundItem", 0},         {"backgroundItemH", 5},        {"backgroundItemFocusH", 6},
    {"backgroundItemHoverH", 7},   {"backgroundItemPressedH", 8}, {"backgroundItemDisabledH", 9},
    {"backgroundItemFocus", 1},    {"backgroundItemHover", 2},    {"backgroundItemPressed", 3},
    {"backgroundItemDisabled", 4},
};
constexpr ColourName kBorders[] = {
    {"borderItem", 0},        {"borderItemFocus", 1},    {"borderItemHover", 2},
    {"borderItemPressed", 3}, {"borderItemDisabled", 4},
};

} // namespace

// Sets the look a list has before attributes or a record change it. The skin settings may be
// missing at this point, in which case the command sound keeps the element's own default.
TPDAUIEngineElementListBox::TPDAUIEngineElementListBox() {
    typeName = "listbox";
    align = kAlignAuto;
    isFocusable = 1;
    background[kStateNormal].kind = kBackgroundColour;
    background[kStateNormal].colour = kListGrey;
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    if (s) onCommandSound = s->soundClick;
    itemForeground[kItemNormal] = TColoresIG::F_Black();
    for (int i = kItemFocus; i < kStateCount; ++i)
        itemForeground[i] = TColoresIG::F_White();
    for (TColorIG& c : descriptionForeground)
        c = TColorIG(128, 128, 128);
    for (int i = 0; i < 10; ++i) {
        // The remainder folds the H set onto the plain one: slot 6 gives 1 (focus) and turns grey,
        // slot 7 gives 2 (hover) and turns green.
        const int style = i % 5;
        itemBackground[i].kind = kBackgroundColour;
        itemBackground[i].colour = (style == kItemNormal || style == kItemFocus) ? kListGrey : kListGreen;
    }
    // Descriptions start from the element's own font; later description font attributes change
    // this descriptor and leave the label font alone.
    descriptionFont = font;
    scrollBar.autoScroll = 1;
    scrollBar.smoothScroll = 0;
}

TPDAUIEngineElementListBox::~TPDAUIEngineElementListBox() = default;

// Answers null without a resource cache or for an empty name. The bitmap stays the cache's
// property, so the list must not delete it.
TDibIG* TPDAUIEngineElementListBox::LookUp(const DString& bitmapName) const {
    TPDAUIEngineResourceCache* resources = ResourceContext();
    return resources && !bitmapName.IsEmpty() ? resources->GetBitmap(bitmapName.c_str()) : nullptr;
}

bool TPDAUIEngineElementListBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                      TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                      TFicheroZVK* stream) {
    // The base load runs first, since the steps below use what the attributes or the record have
    // filled in. Its result is returned at the end, and the remaining steps run even when it is
    // false.
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    if (stream) {
        // A background read from a record can carry an image name without its bitmap, so the
        // missing ones are fetched from the cache here. Bitmaps already set are kept.
        for (TPDAUIEngineBackground& b : itemBackground)
            if (!b.image.IsEmpty() && !b.bitmap) b.bitmap = LookUp(b.image);
    }
    // The embedded scroll bar gets neither node nor stream: its settings reach it through
    // SetAttribute or LoadRecord of the list.
    scrollBar.Load(newEngine, newPage, this, nullptr, nullptr);
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    // The null tests keep a bitmap that is already set, for instance one taken over by CopyFrom.
    // The skin settings can name other images; without settings the built-in names are used.
    if (!checkBoxBitmap) checkBoxBitmap = LookUp(s ? s->commonCheckBox : DString("commonCheckBox"));
    if (!checkBitmap) checkBitmap = LookUp(s ? s->commonCheck : DString("commonCheck"));
    if (!moreItemsBitmap) moreItemsBitmap = LookUp(s ? s->commonMoreItems : DString("commonMoreItems"));
    if (!moreItemsInverseBitmap)
        moreItemsInverseBitmap = LookUp(s ? s->commonMoreItemsInverse : DString("commonMoreItemsInverse"));
    if (!expanderBitmap) expanderBitmap = LookUp(DString(kExpanderImage));
    if (checkBoxBitmap) {
        // A vector image counts with a fixed base width, a bitmap with its own. At skin scale 1.5
        // a vector check box gets 23 * 1.5 = 34.5, cut to 34 pixels. Without an image the size set
        // earlier stays.
        const int w = checkBoxBitmap->es_Vect() ? kVectorCheckBoxWidth : checkBoxBitmap->Width();
        checkBoxSize = Scaled(w, SkinScale());
    }
    return ok;
}

// Items are not elements and have no number here, so the search covers the list itself and its
// scroll bar.
TPDAUIEngineElement* TPDAUIEngineElementListBox::FindByNumber(int32_t number) {
    if (number == uniqueNumber) return this;
    return scrollBar.FindByNumber(number);
}

bool TPDAUIEngineElementListBox::IsScrolling() {
    return scrolling != 0 || scrollBar.IsScrolling();
}

void TPDAUIEngineElementListBox::RecomputeMarginsPaddings() {
    TPDAUIEngineElement::RecomputeMarginsPaddings();
    // Converts again from the written number and its unit instead of rescaling the old pixels, so
    // repeated calls do not add up rounding. A negative result becomes 0.
    const int converted = ConvertSize(minimumItemHeightWritten, minimumItemHeightUnit);
    minimumItemHeight = converted < 0 ? 0 : converted;
}

// The items are deleted here, so pointers to them held elsewhere end with this call. Both indices
// go back to -1 because their items no longer exist.
void TPDAUIEngineElementListBox::Detach() {
    scrollBar.Detach();
    items.Vacia(true);
    selectedIndex = -1;
    hoveredIndex = -1;
    TPDAUIEngineElement::Detach();
}

// ---- Items

int TPDAUIEngineElementListBox::CountVisibleItems() const {
    int n = 0;
    for (int i = 0; i < items.Count(); ++i)
        if (items.Elemento(i)->visible) ++n;
    return n;
}

// Counts the visible items in front of the index. With three items of which the middle one is
// invisible, index 2 gives 1 and index 1 gives -1. The cost grows with the index, so loops over
// all items should keep their own counter, as HitItem does.
int TPDAUIEngineElementListBox::VisibleIndexOf(int index) const {
    if (index < 0 || index >= items.Count() || !items.Elemento(index)->visible) return -1;
    int v = 0;
    for (int i = 0; i < index; ++i)
        if (items.Elemento(i)->visible) ++v;
    return v;
}

// The pointer is borrowed from the item vector and must not be kept across a command, whose
// handler may change the items.
TPDAUIEngineElementListBox::TListBoxItem* TPDAUIEngineElementListBox::SelectedItem() const {
    if (selectedIndex < 0 || selectedIndex >= items.Count()) return nullptr;
    return items.Elemento(selectedIndex);
}

// ---- Attributes

void TPDAUIEngineElementListBox::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    const float skinScale = SkinScale();
    // The factor applies to minimumItemWidth and itemWidth below; a list scale of 0 stands for the
    // skin scale.
    float factor = listScale != 0.0f ? listScale : skinScale;
    // This runs before the name is looked at, so above skin scale 1.5 any attribute sets the list
    // scale to 1.5. At skin scale 2 an itemWidth of 100 becomes 150 pixels, not 200.
    if (skinScale > kMaxListScale) {
        listScale = kMaxListScale;
        factor = kMaxListScale;
    }
    if (Is(n, "listScale")) {
        // The widths are scaled when they are set, so a new list scale does not touch widths set
        // before it.
        listScale = ImageScale(value);
        return;
    }
    for (const ColourName& c : kItemColours)
        if (Is(n, c.name)) return itemForeground[c.index].DecodeFromString(value);
    for (const ColourName& c : kDescriptionColours)
        if (Is(n, c.name)) return descriptionForeground[c.index].DecodeFromString(value);
    for (const ColourName& c : kBackgrounds)
        if (Is(n, c.name)) return itemBackground[c.index].Parse(value, ResourceContext());
    for (const ColourName& c : kBorders)
        if (Is(n, c.name)) return itemBorder[c.index].Parse(value);
    // A flag name with a pointer to its member, so that one loop can set any flag of a table.
    struct FlagName {
        const char* name;
        uint8_t TPDAUIEngineElementListBox::*field;
    };
    using K = TPDAUIEngineElementListBox;
    static constexpr FlagName kShowFlags[] = {
        {"showDescription", &K::showDescription},
        {"showCheckBox", &K::showCheckBox},
        {"showImage", &K::showImage},
        {"showLabel", &K::showLabel},
    };
    static constexpr FlagName kLaterFlags[] = {
        {"raiseCommandOnMouseDown", &K::raiseCommandOnMouseDown},
        {"focusSelectedItemAlways", &K::focusSelectedItemAlways},
        {"raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey",
         &K::raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey},
        {"showHorizontal", &K::showHorizontal},
        {"showCheckBoxAtRight", &K::showCheckBoxAtRight},
    };
    // Must stay ahead of the test for "scroll" further down, which would also match this name and
    // hand it to the scroll bar's SetAttribute.
    if (Is(n, "scrollTrackVisible")) {
        scrollBar.trackVisible = Flag(value);
        return;
    }
    for (const FlagName& f : kShowFlags)
        if (Is(n, f.name)) {
            this->*f.field = Flag(value);
            return;
        }
    if (Is(n, "showLabelMultilines")) {
        showLabelMultilines = Int(value);
    } else if (std::strstr(n, "scroll")) {
        // Any other name containing "scroll" in lower case goes to the scroll bar whole and never
        // reaches the element. A new list attribute with "scroll" in its name needs its test above
        // this one.
        scrollBar.SetAttribute(n, value);
    } else if (Is(n, "onSelectedIndexChangedCommand")) {
        onSelectedIndexChangedCommand = value;
    } else if (Is(n, "onSelectedCheckedUncheckedCommand")) {
        onSelectedCheckedUncheckedCommand = value;
    } else if (Is(n, "paddingItem")) {
        // The short form sets all four sides and the inner padding. Attributes act in the order
        // they arrive, so a paddingItem after a paddingItemTop overwrites the top again.
        TPDAUIEnginePadding& p = itemPadding;
        const int32_t v = Int(value);
        SetSide(p.leftPixels, p.leftWritten, p.leftUnit, v);
        SetSide(p.topPixels, p.topWritten, p.topUnit, v);
        SetSide(p.rightPixels, p.rightWritten, p.rightUnit, v);
        SetSide(p.bottomPixels, p.bottomWritten, p.bottomUnit, v);
        SetSide(p.innerPixels, p.innerWritten, p.innerUnit, v);
    } else if (Is(n, "paddingItemTop")) {
        SetSide(itemPadding.topPixels, itemPadding.topWritten, itemPadding.topUnit, Int(value));
    } else if (Is(n, "paddingItemLeft")) {
        SetSide(itemPadding.leftPixels, itemPadding.leftWritten, itemPadding.leftUnit, Int(value));
    } else if (Is(n, "paddingItemRight")) {
        SetSide(itemPadding.rightPixels, itemPadding.rightWritten, itemPadding.rightUnit, Int(value));
    } else if (Is(n, "paddingItemBottom")) {
        SetSide(itemPadding.bottomPixels, itemPadding.bottomWritten, itemPadding.bottomUnit, Int(value));
    } else if (Is(n, "paddingItemInner")) {
        SetSide(itemPadding.innerPixels, itemPadding.innerWritten, itemPadding.innerUnit, Int(value));
    } else if (Is(n, "marginItem")) {
        // Unlike paddingItem this leaves the inner value alone, as margins do not use it.
        TPDAUIEnginePadding& m = itemMargin;
        const int32_t v = Int(value);
        SetSide(m.leftPixels, m.leftWritten, m.leftUnit, v);
        SetSide(m.topPixels, m.topWritten, m.topUnit, v);
        SetSide(m.rightPixels, m.rightWritten, m.rightUnit, v);
        SetSide(m.bottomPixels, m.bottomWritten, m.bottomUnit, v);
    } else if (Is(n, "marginItemTop")) {
        SetSide(itemMargin.topPixels, itemMargin.topWritten, itemMargin.topUnit, Int(value));
    } else if (Is(n, "marginItemLeft")) {
        SetSide(itemMargin.leftPixels, itemMargin.leftWritten, itemMargin.leftUnit, Int(value));
    } else if (Is(n, "marginItemRight")) {
        SetSide(itemMargin.rightPixels, itemMargin.rightWritten, itemMargin.rightUnit, Int(value));
    } else if (Is(n, "marginItemBottom")) {
        SetSide(itemMargin.bottomPixels, itemMargin.bottomWritten, itemMargin.bottomUnit, Int(value));
    } else if (Is(n, "minimumItemHeight")) {
        // Keeps number and unit beside the pixels; RecomputeMarginsPaddings and SaveRecord work
        // from those two.
        ParseSize(minimumItemHeight, minimumItemHeightWritten, minimumItemHeightUnit, value);
    } else if (Is(n, "minimumItemWidth")) {
        // Widths use the list factor, while the paddings and margins above use the skin scale.
        minimumItemWidth = Scaled(Int(value), factor);
    } else if (Is(n, "itemWidth")) {
        itemWidth = Scaled(Int(value), factor);
    } else if (std::strstr(n, kDescriptionFontPrefixListBox)) {
        // The descriptor gets the rest of the name after the prefix: "fontItemDescriptionSize"
        // arrives as "Size", and the bare prefix as an empty name.
        descriptionFont.SetAttribute(
            std::strlen(n) > kDescriptionFontPrefixLength ? n + kDescriptionFontPrefixLength : "", value);
    } else {
        for (const FlagName& f : kLaterFlags)
            if (Is(n, f.name)) {
                this->*f.field = Flag(value);
                return;
            }
        // Names the list does not know belong to the element.
        TPDAUIEngineElement::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementListBox::GetAttribute(const char* n) {
    // The list answers href with an empty text instead of asking the element; a null name is
    // passed on.
    if (n && Is(n, "href")) return DString();
    return TPDAUIEngineElement::GetAttribute(n);
}

// Copies look and settings. Items, selection, hover and pointer state stay those of the target.
// Fields are listed by hand, so a new setting must be added here as well as to the record.
void TPDAUIEngineElementListBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    // Another kind of element gives only the base part.
    const auto* o = dynamic_cast<const TPDAUIEngineElementListBox*>(&other);
    if (!o) return;
    itemHeight = o->itemHeight;
    itemWidth = o->itemWidth;
    indentStep = o->indentStep;
    checkBoxSize = o->checkBoxSize;
    for (int i = 0; i < kStateCount; ++i) {
        itemForeground[i] = o->itemForeground[i];
        descriptionForeground[i] = o->descriptionForeground[i];
        itemBorder[i] = o->itemBorder[i];
    }
    for (int i = 0; i < 10; ++i)
        itemBackground[i] = o->itemBackground[i];
    itemPadding = o->itemPadding;
    itemMargin = o->itemMargin;
    minimumItemHeight = o->minimumItemHeight;
    minimumItemHeightWritten = o->minimumItemHeightWritten;
    minimumItemHeightUnit = o->minimumItemHeightUnit;
    minimumItemWidth = o->minimumItemWidth;
    showDescription = o->showDescription;
    showLabelMultilines = o->showLabelMultilines;
    showImage = o->showImage;
    showCheckBox = o->showCheckBox;
    showHorizontal = o->showHorizontal;
    showLabel = o->showLabel;
    showCheckBoxAtRight = o->showCheckBoxAtRight;
    hideImages = o->hideImages;
    raiseCommandOnMouseDown = o->raiseCommandOnMouseDown;
    focusSelectedItemAlways = o->focusSelectedItemAlways;
    raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey = o->raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey;
    onSelectedIndexChangedCommand = o->onSelectedIndexChangedCommand;
    onSelectedCheckedUncheckedCommand = o->onSelectedCheckedUncheckedCommand;
    // The pointers are shared, not cloned, as the bitmaps belong to the cache. Load finds them set
    // and does not look them up again.
    checkBoxBitmap = o->checkBoxBitmap;
    checkBitmap = o->checkBitmap;
    // The hook and its context go together: the copy calls the same hook with the same context as
    // the source.
    labelHook = o->labelHook;
    hookContext = o->hookContext;
    listScale = o->listScale;
    descriptionFont = o->descriptionFont;
    imageSide = o->imageSide;
    mirrorImageSide = o->mirrorImageSide;
    scrollBar.CopyFrom(o->scrollBar);
}

// ---- Compiled record

bool TPDAUIEngineElementListBox::SaveRecord(TFicheroZVK& file) {
    // The element's part comes first. From here on the order and width of each field must match
    // LoadRecord, since the fields carry no names or tags.
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // Guards the divisions below against a skin scale of 0 or less.
    const float scale = SkinScale() > 0.0f ? SkinScale() : 1.0f;
    file << static_cast<int>(selectedIndex) << hideImages;
    file << showDescription << showCheckBox << showImage << showLabel;
    file << static_cast<int>(showLabelMultilines) << showHorizontal << showCheckBoxAtRight;
    // Stored free of the current scale: 160 pixels at skin scale 2 are written as 80, and loading
    // at scale 1.5 makes 120 of them.
    file << static_cast<int>(Scaled(itemWidth, 1.0 / scale));
    for (const TColorIG& c : itemForeground)
        file << static_cast<uint32_t>(c.col);
    for (const TPDAUIEngineBackground& b : itemBackground)
        b.Save(file);
    for (const TPDAUIEngineBorder& b : itemBorder)
        b.Save(file);
    for (const TColorIG& c : descriptionForeground)
        file << static_cast<uint32_t>(c.col);
    file << onSelectedIndexChangedCommand << onSelectedCheckedUncheckedCommand;
    if (!scrollBar.SaveScrollSettings(file)) return false;
    // The mode is signed but travels as an unsigned byte: -1 is written as 255, and LoadRecord's
    // cast turns it back into -1.
    file << raiseCommandOnMouseDown << static_cast<unsigned char>(scrollBar.mode);
    itemPadding.Save(file);
    itemMargin.Save(file);
    // The height goes out as its written number with the unit, not as pixels, so it needs no
    // division by the scale.
    const int32_t heightNumber =
        minimumItemHeightUnit == kSizePixels ? Scaled(minimumItemHeightWritten, 1.0) : minimumItemHeightWritten;
    file << static_cast<int>(heightNumber) << static_cast<unsigned char>(minimumItemHeightUnit);
    file << static_cast<int>(Scaled(minimumItemWidth, 1.0 / scale));
    file << focusSelectedItemAlways << raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey << listScale;
    descriptionFont.Save(file);
    return true;
}

// Reads the fields in the order SaveRecord writes them. A false result leaves the list partly
// filled, with the fields read so far already changed.
bool TPDAUIEngineElementListBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    const float scale = SkinScale();
    ReadRecordInt(file, selectedIndex);
    ReadRecordFlag(file, hideImages);
    // The order of this list is the order in the record, not that of the members in the class.
    for (uint8_t* flag : {&showDescription, &showCheckBox, &showImage, &showLabel})
        ReadRecordFlag(file, *flag);
    ReadRecordInt(file, showLabelMultilines);
    ReadRecordFlag(file, showHorizontal);
    ReadRecordFlag(file, showCheckBoxAtRight);
    ReadRecordInt(file, itemWidth);
    itemWidth = Scaled(itemWidth, scale);
    uint32_t colour = 0;
    for (TColorIG& c : itemForeground) {
        file >> colour;
        c = TColorIG(colour);
    }
    // A nested record that fails ends the load at once, because the fields after it would be read
    // from the wrong place.
    for (TPDAUIEngineBackground& b : itemBackground)
        if (!b.Load(file)) return false;
    for (TPDAUIEngineBorder& b : itemBorder)
        if (!b.Load(file)) return false;
    for (TColorIG& c : descriptionForeground) {
        file >> colour;
        c = TColorIG(colour);
    }
    if (!ReadRecordTexts(file, {&onSelectedIndexChangedCommand, &onSelectedCheckedUncheckedCommand})) return false;
    if (!scrollBar.LoadScrollSettings(file)) return false;
    ReadRecordFlag(file, raiseCommandOnMouseDown);
    unsigned char mode = 0;
    file >> mode;
    scrollBar.mode = static_cast<signed char>(mode);
    if (!itemPadding.Load(file) || !itemMargin.Load(file)) return false;
    ReadRecordInt(file, minimumItemHeightWritten);
    unsigned char unit = 0;
    file >> unit;
    minimumItemHeightUnit = unit;
    // The pixels come from the skin scale alone here; RecomputeMarginsPaddings works them out
    // again with the unit.
    minimumItemHeight = Scaled(minimumItemHeightWritten, scale);
    ReadRecordInt(file, minimumItemWidth);
    minimumItemWidth = Scaled(minimumItemWidth, scale);
    ReadRecordFlag(file, focusSelectedItemAlways);
    ReadRecordFlag(file, raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey);
    ReadRecordScale(file, listScale);
    if (!descriptionFont.Load(file)) return false;
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    // The font size is brought to the current skin's font scale after reading; without skin
    // settings it stays as stored.
    if (s) descriptionFont.size = Scaled(descriptionFont.size, s->GetSkinFontScreenScale());
    // The single fields above are read without a check of their own, so this last test decides for
    // them.
    return !RecordReadFailed(file);
}
