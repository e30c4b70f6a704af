// The element record of compiled pages: TPDAUIEngineElement::Save and the record half of Load (see element.h).
//
// Layout (the file class's binary values: byte, bool 1 byte; int, unsigned and colour 4 bytes
// little-endian; float 4-byte IEEE; string: 16-bit length, the bytes, a zero byte):
//   marker "*", typeName (string)            read by the container, which makes the element
//   id (string)
//   left, top, width, height units           4 bytes (size unit codes)
//   minimumHeight, minimumWidth, maximumHeight, maximumWidth units   4 bytes
//   left, top, width, height                 4 ints: pixel values, scaled down when unit-less
//   minimumHeight, minimumWidth, maximumHeight, maximumWidth   4 ints, same rule
//   5 borders (normal, pressed, disabled, focus, hover), padding, margin
//   5 foreground colours, 5 backgrounds
//   pack, align (bytes), font descriptor (its size read as a description gives it), shortcut (string)
//   visible, enabled, flex, colspan, rowspan (bytes; larger values keep their low byte)
//   image (".bmp" stored as ".qbmp"), label, onCommand, onCommandSound, onContextMenuCommand (strings)
//   timerInterval (unsigned), isFocusable, isClickable (bools), class (string)
//   allowMouseDownAfterPopupClose, avoidPaddingRescale, avoidMarginRescale (bools)
//   catchMouseEventsAlways, reserved (bools), elementScale (float)
//   propagateState, hoverHasPreferenceOverFocused, ensureVisibleOnFocus (bools)
// Scaled down: a unit-less value is written divided by the skin scale and truncated, and read multiplied
// by the skin scale of the reader and truncated; values with a unit are kept as they are.
#include "app/uiengine/element_base/element.h"

#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"

namespace {

// The byte that opens every element record.
constexpr unsigned char kRecordMarker = '*';
// An onContextMenuCommand of this length or less is not kept when read.
constexpr int kShortestContextCommand = 1;

float RecordScale() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

unsigned char Byte(int32_t v) {
    return static_cast<unsigned char>(v);
}

int32_t ScaledDown(int32_t pixels, int32_t unit, float scale) {
    return unit == kSizePixels ? static_cast<int32_t>(pixels / scale) : pixels;
}

bool ReadBool(TFicheroZVK& file) {
    unsigned char b = 0;
    file >> b;
    return b != 0;
}

} // namespace

bool TPDAUIEngineElement::Save(TFicheroZVK& file) {
    const float scale = RecordScale();
    file << kRecordMarker << typeName << id;
    int32_t* const units[] = {&leftUnit,          &topUnit,          &widthUnit,         &heightUnit,
                              &minimumHeightUnit, &minimumWidthUnit, &maximumHeightUnit, &maximumWidthUnit};
    int32_t* const pixels[] = {&left,          &top,          &width,         &height,
                               &minimumHeight, &minimumWidth, &maximumHeight, &maximumWidth};
    for (int32_t* u : units)
        file << Byte(*u);
    for (int i = 0; i < 8; ++i)
        file << static_cast<int>(ScaledDown(*pixels[i], *units[i], scale));
    for (const TPDAUIEngineBorder& b : border)
        b.Save(file);
    padding.Save(file);
    margin.Save(file);
    for (const TColorIG& c : foreground)
        file << static_cast<unsigned int>(c.col);
    for (const TPDAUIEngineBackground& b : background)
        b.Save(file);
    file << Byte(pack) << Byte(align);
    font.Save(file);
    shortcut.Save(file);
    file << visible << enabled << Byte(flex) << Byte(colspan) << Byte(rowspan);
    file << CompiledImageName(image) << label << onCommand << onCommandSound << onContextMenuCommand;
    file << static_cast<unsigned int>(timerInterval) << isFocusable << isClickable << className;
    file << allowMouseDownAfterPopupClose << avoidPaddingRescale << avoidMarginRescale;
    file << catchMouseEventsAlways << reserved << elementScale;
    file << propagateState << hoverHasPreferenceOverFocused << ensureVisibleOnFocus;
    return SaveRecord(file);
}

bool TPDAUIEngineElement::ReadElementRecord(TFicheroZVK& file) {
    const float scale = RecordScale();
    if (!ReadRecordText(file, id)) return false;
    int32_t* const units[] = {&leftUnit,          &topUnit,          &widthUnit,         &heightUnit,
                              &minimumHeightUnit, &minimumWidthUnit, &maximumHeightUnit, &maximumWidthUnit};
    int32_t* const pixels[] = {&left,          &top,          &width,         &height,
                               &minimumHeight, &minimumWidth, &maximumHeight, &maximumWidth};
    int32_t* const written[] = {&leftWritten,          &topWritten,           &widthWritten,
                                &heightWritten,        &minimumHeightWritten, &minimumWidthWritten,
                                &maximumHeightWritten, &maximumWidthWritten};
    for (int32_t* u : units) {
        unsigned char b = 0;
        file >> b;
        *u = b;
    }
    for (int i = 0; i < 8; ++i) {
        int v = 0;
        file >> v;
        *written[i] = v;
        *pixels[i] = LayoutPixels(*units[i] == kSizePixels ? static_cast<float>(v) * scale : v);
    }
    if (RecordReadFailed(file)) return false;
    for (TPDAUIEngineBorder& b : border)
        if (!b.Load(file)) return false;
    if (!padding.Load(file) || !margin.Load(file) || RecordReadFailed(file)) return false;
    for (TColorIG& c : foreground) {
        unsigned int v = 0;
        file >> v;
        c.col = v;
    }
    for (TPDAUIEngineBackground& b : background)
        if (!b.Load(file)) return false;
    unsigned char storedPack = 0, storedAlign = 0;
    file >> storedPack >> storedAlign;
    pack = storedPack;
    align = storedAlign;
    if (!font.Load(file) || RecordReadFailed(file)) return false;
    // The pixel size a description gives the same font before layout: the number times the skin scale
    // without unit, the number itself with one (layout converts it). Scaling it by the screen's font scale
    // instead would leave elements that are not laid out (hidden ones) with another size than the same
    // page read from its description.
    font.size =
        LayoutPixels(font.sizeUnit == kSizePixels ? static_cast<float>(font.sizeNumber) * scale : font.sizeNumber);
    if (!shortcut.Load(file) || RecordReadFailed(file)) return false;
    unsigned char bytes[5] = {};
    for (unsigned char& b : bytes)
        file >> b;
    visible = bytes[0] != 0;
    enabled = bytes[1] != 0;
    flex = bytes[2];
    colspan = bytes[3];
    rowspan = bytes[4];
    DString contextCommand;
    for (DString* text : {&image, &label, &onCommand, &onCommandSound, &contextCommand})
        if (!ReadRecordText(file, *text)) return false;
    onContextMenuCommand = contextCommand.strlen() > kShortestContextCommand ? contextCommand : DString();
    unsigned int interval = 0;
    file >> interval;
    timerInterval = interval;
    isFocusable = ReadBool(file);
    isClickable = ReadBool(file);
    if (!ReadRecordText(file, className)) return false;
    allowMouseDownAfterPopupClose = ReadBool(file);
    avoidPaddingRescale = ReadBool(file);
    avoidMarginRescale = ReadBool(file);
    if (RecordReadFailed(file)) return false;
    if (TPDAUIEngineResourceCache* resources = ResourceContext()) {
        for (TPDAUIEngineBackground& b : background)
            if (!b.image.IsEmpty()) b.bitmap = resources->GetBitmap(b.image.c_str());
    }
    catchMouseEventsAlways = ReadBool(file);
    reserved = ReadBool(file);
    float storedScale = 1.0f;
    file >> storedScale;
    elementScale = storedScale;
    propagateState = ReadBool(file);
    hoverHasPreferenceOverFocused = ReadBool(file);
    ensureVisibleOnFocus = ReadBool(file);
    return !RecordReadFailed(file);
}
