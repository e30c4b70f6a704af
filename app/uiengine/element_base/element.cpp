// The element's life, identity, copies and sizes (see element.h).
#include "app/uiengine/element_base/element.h"

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/skin/ui_xml.h"

// Gives every element its shared start: construction, loading from XML or a compiled stream,
// copying, lookups up the parent chain, and size arithmetic. Loading joins the element to engine,
// page and parent first, because numbering, bitmap lookup, theme colours and the parent lookups
// depend on those pointers. Each size is kept as written value and unit beside its pixel value,
// and layout derives the pixels again from the first two. Conversions prefer the engine and fall
// back to the current skin settings. Cloning needs the static factory, which starts empty and must
// be set beforehand.
TPDAUIEngineElement::TElementFactory TPDAUIEngineElement::elementFactory = nullptr;

namespace {

// Numbers of loaded elements start above this offset.
constexpr int32_t kUniqueNumberBase = 1000;
// The maximum sizes of a new element, in pixels at skin scale 1.
constexpr float kMaximumSize = 5000.0f;

// Falls back to 1 while no skin settings are current, so sizes then keep their written numbers.
float SkinScale() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

// Order in which the theme maps the per-state colours at load.
constexpr int kThemeStateOrder[] = {kStateNormal, kStateHover, kStateFocus, kStateDisabled, kStatePressed};

} // namespace

// The header gives the four maximum fields no initial value, so they must be set here. At scale
// 1.5 the pixel limit starts at 7500 while the written one stays 5000.
TPDAUIEngineElement::TPDAUIEngineElement() {
    // The number as written is at skin scale 1, as a parsed size's is; layout scales it.
    const int32_t m = LayoutPixels(kMaximumSize * SkinScale());
    maximumHeight = maximumWidth = m;
    maximumHeightWritten = maximumWidthWritten = static_cast<int32_t>(kMaximumSize);
    for (TColorIG& c : foreground)
        c = TColoresIG::F_Black();
    // Must follow the loop, which would otherwise turn the disabled colour black again.
    foreground[kStateDisabled] = TColoresIG::F_Gray();
}

bool TPDAUIEngineElement::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    engine = newEngine;
    page = newPage;
    parent = newParent;
    // The counter is raised before use, so the first element of an engine whose counter is 0 gets
    // 1001. Without an engine the number stays 0.
    if (engine) uniqueNumber = ++engine->elementCounter + kUniqueNumberBase;
    if (stream) {
        // A damaged record leaves the element half read; its container drops the whole tree.
        if (!ReadElementRecord(*stream)) return false;
    } else {
        // SetAttribute is virtual, so names known only to a derived class are handled in this same
        // pass.
        if (node) {
            for (int i = 0; i < node->GetAttributeCount(); ++i) {
                const TPDAUIEngineXml::TAttribute* a = node->GetAttributeAt(i);
                if (a) SetAttribute(a->name.c_str(), a->value.c_str());
            }
        }
        // Comes after the attributes because they may set the font's face or size.
        font.CreateFont();
    }
    const float scale = SkinScale();
    // Divides the scaled pixels back for elements that opted out: 15 pixels at scale 1.5 become
    // 10, with fractions cut off. Written values are left alone, and scales of 1 or below change
    // nothing.
    if (scale > 1.0f) {
        if (avoidPaddingRescale) {
            for (int32_t* side : {&padding.leftPixels, &padding.topPixels, &padding.rightPixels, &padding.bottomPixels})
                *side = static_cast<int32_t>(*side / scale);
        }
        if (avoidMarginRescale) {
            for (int32_t* side : {&margin.leftPixels, &margin.topPixels, &margin.rightPixels, &margin.bottomPixels})
                *side = static_cast<int32_t>(*side / scale);
        }
    }
    if (!image.IsEmpty()) {
        TPDAUIEngineResourceCache* resources = ResourceContext();
        imageBitmap = resources ? resources->GetBitmap(image.c_str()) : nullptr;
    }
    // While skins are being compiled the colours stay as loaded. An element later read from a
    // compiled stream passes through this block too and gets its theme colours then.
    if (engine && !engine->compilingSkins) {
        TPDAUIEngineTheme& theme = engine->skin.themeRules;
        const char* pageName = page ? page->pageName.c_str() : "";
        for (int s : kThemeStateOrder)
            theme.MapColor(pageName, foreground[s]);
        for (int s : kThemeStateOrder)
            theme.MapColor(pageName, border[s].colour);
        for (int s : kThemeStateOrder)
            if (background[s].kind == kBackgroundColour) theme.MapColor(pageName, background[s].colour);
    }
    // The class's record follows the element record in the stream, so it can be read only now; its
    // result becomes the result of the load.
    return stream ? LoadRecord(*stream) : true;
}

// Climbs one parent at a time until an override keeps the command; at the root, clearing handled
// tells the sender that nobody took it.
void TPDAUIEngineElement::OnCommand(TPDAUIEngineCommand& command) {
    if (parent) {
        parent->OnCommand(command);
    } else {
        command.handled = 0;
    }
}

TPDAUIEngineElementPage* TPDAUIEngineElement::GetPage() {
    return page ? page->GetPage() : nullptr;
}

TPDAUIEngineResourceCache* TPDAUIEngineElement::ResourceContext() const {
    return page && engine ? &page->resources : nullptr;
}

// A field added to the class reaches clones only if it is also added here. Parent, typeName, name,
// uniqueNumber, inputMode and the pressed and timer state are left out, so the target keeps its
// own. The id is copied, so original and copy share it.
void TPDAUIEngineElement::CopyFrom(const TPDAUIEngineElement& o) {
    id = o.id;
    engine = o.engine;
    page = o.page;
    left = o.left, top = o.top, width = o.width, height = o.height;
    leftWritten = o.leftWritten, topWritten = o.topWritten, widthWritten = o.widthWritten;
    heightWritten = o.heightWritten;
    leftUnit = o.leftUnit, topUnit = o.topUnit, widthUnit = o.widthUnit, heightUnit = o.heightUnit;
    minimumHeight = o.minimumHeight, minimumWidth = o.minimumWidth;
    maximumHeight = o.maximumHeight, maximumWidth = o.maximumWidth;
    minimumHeightWritten = o.minimumHeightWritten, minimumWidthWritten = o.minimumWidthWritten;
    maximumHeightWritten = o.maximumHeightWritten, maximumWidthWritten = o.maximumWidthWritten;
    minimumHeightUnit = o.minimumHeightUnit, minimumWidthUnit = o.minimumWidthUnit;
    maximumHeightUnit = o.maximumHeightUnit, maximumWidthUnit = o.maximumWidthUnit;
    flex = o.flex, colspan = o.colspan, rowspan = o.rowspan;
    pack = o.pack, align = o.align;
    visible = o.visible, enabled = o.enabled;
    label = o.label;
    onCommand = o.onCommand;
    onCommandSound = o.onCommandSound;
    onContextMenuCommand = o.onContextMenuCommand;
    timerInterval = o.timerInterval;
    // Only the pointer is copied; the bitmap still belongs to the resource cache, and neither
    // element may delete it.
    imageBitmap = o.imageBitmap;
    isFocusable = o.isFocusable, isClickable = o.isClickable;
    font = o.font;
    padding = o.padding;
    margin = o.margin;
    for (int s = 0; s < kStateCount; ++s) {
        foreground[s] = o.foreground[s];
        background[s] = o.background[s];
        border[s] = o.border[s];
    }
    image = o.image;
    shortcut = o.shortcut;
    className = o.className;
    allowMouseDownAfterPopupClose = o.allowMouseDownAfterPopupClose;
    avoidPaddingRescale = o.avoidPaddingRescale;
    avoidMarginRescale = o.avoidMarginRescale;
    catchMouseEventsAlways = o.catchMouseEventsAlways;
    elementScale = o.elementScale;
    propagateState = o.propagateState;
    hoverHasPreferenceOverFocused = o.hoverHasPreferenceOverFocused;
    ensureVisibleOnFocus = o.ensureVisibleOnFocus;
    tagValue = 0;
}

// CopyFrom is virtual, so a class that overrides it has its own fields copied too. The copy
// receives the engine and page pointers but stays outside the tree.
TPDAUIEngineElement* TPDAUIEngineElement::Clone() {
    if (!elementFactory) return nullptr;
    TPDAUIEngineElement* copy = elementFactory(engine, typeName.c_str());
    if (copy) copy->CopyFrom(*this);
    return copy;
}

// Call after Load: element 1001 becomes "uniqueId1001", whereas elements not yet loaded share the
// number 0.
void TPDAUIEngineElement::EnsureId() {
    if (!id.IsEmpty()) return;
    id = "uniqueId";
    id << static_cast<int>(uniqueNumber);
}

DString TPDAUIEngineElement::GetInheritedName() {
    for (TPDAUIEngineElement* e = this; e; e = e->parent)
        if (!e->name.IsEmpty()) return e->name;
    return DString();
}

// Only -1 means unset. A mode of 0 on a nearer element ends the search, even if an ancestor has
// another mode.
int TPDAUIEngineElement::GetInheritedMode() {
    for (TPDAUIEngineElement* e = this; e; e = e->parent)
        if (e->inputMode != -1) return e->inputMode;
    return 0;
}

// ---- Sizes

void TPDAUIEngineElement::ParseSize(int32_t& pixels, int32_t& written, int32_t& unit, const char* text) {
    ParseSizeText(text, SkinScale(), pixels, written, unit);
}

DString TPDAUIEngineElement::FormatSize(int value, int unit) {
    if (engine) return engine->FormatSize(value, unit);
    return FormatSizeText(value, unit, SkinScale());
}

// With neither engine nor settings, only plain pixel values can be answered; other units give -1.
int TPDAUIEngineElement::ConvertSize(int value, int unit) {
    if (engine) return engine->ConvertSize(value, unit, this);
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    if (!settings) return unit == kSizePixels ? value : -1;
    return ConvertSizeValue(value, unit, *settings, SizeReference());
}

// Reads the stored fields instead of calling GetWidth or GetHeight, which can lead back here
// through ConvertSize. The parent must therefore have its size before a child's percentages are
// worked out.
TSizeReference TPDAUIEngineElement::SizeReference() const {
    TSizeReference reference;
    reference.ownWidth = width;
    reference.ownHeight = height;
    // An element without parent (a page, or one not yet added) measures against the screen area.
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    reference.parentWidth = parent ? parent->width : settings ? settings->width : 0;
    reference.parentHeight = parent ? parent->height : settings ? settings->height : 0;
    return reference;
}

// A size with a unit is converted on each call, so it follows a resized parent even before this
// element is laid out again.
int TPDAUIEngineElement::GetWidth() {
    return widthUnit == kSizePixels ? width : ConvertSize(widthWritten, widthUnit);
}

int TPDAUIEngineElement::GetHeight() {
    return heightUnit == kSizePixels ? height : ConvertSize(heightWritten, heightUnit);
}

void TPDAUIEngineElement::SetBounds(int x, int y, int w, int h) {
    left = LayoutPixels(x);
    top = LayoutPixels(y);
    w = LayoutPixels(w);
    h = LayoutPixels(h);
    // One negative side empties both: w = -5, h = 40 gives 0 by 0. Sizes with a unit still replace
    // that zero below.
    if (w < 0 || h < 0) w = h = 0;
    width = widthUnit != kSizePixels ? ConvertSize(widthWritten, widthUnit) : w;
    height = heightUnit != kSizePixels ? ConvertSize(heightWritten, heightUnit) : h;
    // Runs after the new width and height are stored, since percent units may refer to the
    // element's own size.
    RecomputeMarginsPaddings();
}

// Works through a table of pointers so that all triples get the same conversion. It reads only
// written values and units, so repeated calls do not accumulate scaling, but a change made to the
// pixels alone is overwritten here.
void TPDAUIEngineElement::RecomputeMarginsPaddings() {
    struct Side {
        int32_t* pixels;
        const int32_t* written;
        const int32_t* unit;
    };
    const Side sides[] = {
        {&padding.leftPixels, &padding.leftWritten, &padding.leftUnit},
        {&padding.rightPixels, &padding.rightWritten, &padding.rightUnit},
        {&padding.topPixels, &padding.topWritten, &padding.topUnit},
        {&padding.bottomPixels, &padding.bottomWritten, &padding.bottomUnit},
        {&padding.innerPixels, &padding.innerWritten, &padding.innerUnit},
        {&minimumHeight, &minimumHeightWritten, &minimumHeightUnit},
        {&maximumHeight, &maximumHeightWritten, &maximumHeightUnit},
        {&minimumWidth, &minimumWidthWritten, &minimumWidthUnit},
        {&maximumWidth, &maximumWidthWritten, &maximumWidthUnit},
        {&margin.leftPixels, &margin.leftWritten, &margin.leftUnit},
        {&margin.rightPixels, &margin.rightWritten, &margin.rightUnit},
        {&margin.topPixels, &margin.topWritten, &margin.topUnit},
        {&margin.bottomPixels, &margin.bottomWritten, &margin.bottomUnit},
        {&font.size, &font.sizeNumber, &font.sizeUnit},
    };
    for (const Side& s : sides)
        *s.pixels = ConvertSize(*s.written, *s.unit);
}

int TPDAUIEngineElement::GetPreferredHeight(int) {
    RecomputeMarginsPaddings();
    if (heightUnit != kSizePixels) return ConvertSize(heightWritten, heightUnit);
    // The normal state's border counts whichever state is shown, so hover or focus does not alter
    // the layout. Paddings of 4 and 6 with a border of 1 give 12.
    const int c = padding.topPixels + 2 * border[kStateNormal].width + padding.bottomPixels;
    // The maximum wins over a larger minimum: minimum 50 and maximum 30 give 30. With limits 20
    // and 100, a content height of 12 is raised to 20.
    if (maximumHeight <= minimumHeight || maximumHeight <= c) return maximumHeight;
    return c > minimumHeight ? c : minimumHeight;
}

// Mirrors GetPreferredHeight for the other axis, and likewise ignores the available size: paddings
// of 10 and 10 with a border of 2 want 24, or 20 if that is the maximum.
int TPDAUIEngineElement::GetPreferredWidth(int) {
    RecomputeMarginsPaddings();
    if (widthUnit != kSizePixels) return ConvertSize(widthWritten, widthUnit);
    const int c = padding.leftPixels + 2 * border[kStateNormal].width + padding.rightPixels;
    if (maximumWidth <= minimumWidth || maximumWidth <= c) return maximumWidth;
    return c > minimumWidth ? c : minimumWidth;
}
