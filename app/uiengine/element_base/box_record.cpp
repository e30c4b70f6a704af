// The box record of compiled pages and the reading of children from it (see box.h).
//
// Layout, after the element record (element_record.cpp):
//   layout, layoutColumns, layoutRows, layoutCardIndex, layoutTableSkipCells   5 ints
//   layoutTableOnCellOverflowYResizeCell, scrollBarOverlay, drawInInvertOrder  3 bools
//   overflowY, overflowX, underflowY, underflowX                                4 ints
//   boxScale                                                                    float 0, or 1/16 .. 16 (0.0 on
//                                                                               reading above skin scale 1.5)
//   child count                                                                 int, visible or not
//   the scroll bar's settings record                                            only for layout 9
//   the children: each an element record ("*", typeName, ...) and its class's record, in list order
// A VerticalInverted box (1) keeps its children in reversed order in its list and is read back as Vertical.
#include <string>

#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/background.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"

namespace {

// Above this skin scale stored box scales are ignored, as described ones are.
constexpr float kBoxScaleLimit = 1.5f;
// The scales a box may give its children (0 is none): far either side of any screen's skin scale.
constexpr float kMinBoxScale = 1.0f / 16.0f;
constexpr float kMaxBoxScale = 16.0f;
// The tag of the scroll bar a VerticalScroll box owns.
constexpr char kScrollBarTag[] = "vscrollbar";
// No element record is shorter: its fixed fields alone take several hundred bytes. Child counts larger
// than the bytes left divided by this are damage.
constexpr int64_t kSmallestRecordBytes = 64;

float CurrentSkinScale() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s ? s->scale : 1.0f;
}

// The scroll bar's settings record of a bar made with no attributes, for a VerticalScroll box whose
// program has no scroll bar element: showTrackBar, timer interval, smooth, auto, mode, forId,
// pixels per second, avoidMarginRescale, shadow mode, floating, foreground, background.
void SaveEmptyScrollSettings(TFicheroZVK& file) {
    file << static_cast<unsigned char>(1) << static_cast<unsigned int>(0) << static_cast<unsigned char>(1)
         << static_cast<unsigned char>(0) << static_cast<unsigned char>(kScrollModeAuto) << "" << static_cast<int>(0)
         << static_cast<unsigned char>(0) << static_cast<int>(0) << static_cast<unsigned char>(0)
         << static_cast<unsigned int>(0);
    TPDAUIEngineBackground().Save(file);
}

// Reads past a scroll bar's settings record that no scroll bar takes.
bool SkipScrollSettings(TFicheroZVK& file) {
    unsigned char b = 0;
    unsigned int u = 0;
    int i = 0;
    DString text;
    file >> b >> u >> b >> b >> b;
    if (!ReadRecordText(file, text)) return false;
    file >> i >> b >> i >> b >> u;
    TPDAUIEngineBackground background;
    return background.Load(file) && !RecordReadFailed(file);
}

// Holds one level of nesting of a record reader for the life of the holder.
class TDepthScope {
public:
    explicit TDepthScope(TFicheroZVK& file) : reader(dynamic_cast<TPDAUIEngineRecordReader*>(&file)) {
        entered = !reader || reader->Enter();
    }
    ~TDepthScope() {
        if (reader) reader->Leave();
    }
    TDepthScope(const TDepthScope&) = delete;
    TDepthScope& operator=(const TDepthScope&) = delete;
    bool Entered() const { return entered; }

private:
    TPDAUIEngineRecordReader* reader;
    bool entered = true;
};

} // namespace

bool TPDAUIEngineElementBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    file << static_cast<int>(layout) << static_cast<int>(layoutColumns) << static_cast<int>(layoutRows)
         << static_cast<int>(layoutCardIndex) << static_cast<int>(layoutTableSkipCells);
    file << layoutTableOnCellOverflowYResizeCell << scrollBarOverlay << drawInInvertOrder;
    file << static_cast<int>(overflowY) << static_cast<int>(overflowX) << static_cast<int>(underflowY)
         << static_cast<int>(underflowX) << boxScale << static_cast<int>(children.Count());
    if (layout == kLayoutVerticalScroll) {
        if (scrollBar) {
            scrollBar->SaveScrollSettings(file);
        } else {
            SaveEmptyScrollSettings(file);
        }
    }
    // Children were read under the box's scale; they are written under it too.
    TBoxScaleScope scale(*this);
    for (int i = 0; i < children.Count(); ++i)
        if (!children[i]->Save(file)) return false;
    return true;
}

bool TPDAUIEngineElementBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    int values[5] = {};
    for (int& v : values)
        file >> v;
    unsigned char flags[3] = {};
    for (unsigned char& f : flags)
        file >> f;
    int flows[4] = {};
    for (int& v : flows)
        file >> v;
    float storedScale = 0.0f;
    int count = 0;
    file >> storedScale >> count;
    if (RecordReadFailed(file)) return false;
    if (values[0] < 0 || values[0] >= kLayoutCount) {
        FailRecord(file, "a box has an unknown layout");
        return false;
    }
    // The scale becomes the skin scale while the children are read: every size of theirs is multiplied by it.
    if (storedScale != 0.0f && !(storedScale >= kMinBoxScale && storedScale <= kMaxBoxScale)) {
        FailRecord(file, "a box's scale is not valid");
        return false;
    }
    const int32_t stored = values[0];
    layout = stored == kLayoutVerticalInverted ? int32_t(kLayoutVertical) : stored;
    layoutColumns = values[1];
    layoutRows = values[2];
    layoutCardIndex = values[3];
    layoutTableSkipCells = values[4];
    layoutTableOnCellOverflowYResizeCell = flags[0] != 0;
    scrollBarOverlay = flags[1] != 0;
    drawInInvertOrder = flags[2] != 0;
    overflowY = flows[0], overflowX = flows[1], underflowY = flows[2], underflowX = flows[3];
    boxScale = CurrentSkinScale() > kBoxScaleLimit ? 0.0f : storedScale;
    if (count < 0 || count > RecordBytesLeft(file) / kSmallestRecordBytes) {
        FailRecord(file, "a box counts more children than the file holds");
        return false;
    }
    if (stored == kLayoutVerticalScroll) {
        if (!scrollBar) {
            TPDAUIEngineElement* made = CreateElement(engine, kScrollBarTag);
            scrollBar = dynamic_cast<TPDAUIEngineScrollBarBase*>(made);
            if (!scrollBar) delete made;
        }
        if (!(scrollBar ? scrollBar->LoadScrollSettings(file) : SkipScrollSettings(file))) {
            FailRecord(file, "a scroll bar's settings are cut");
            return false;
        }
    }
    TDepthScope depth(file);
    if (!depth.Entered()) return false;
    {
        TBoxScaleScope scale(*this);
        for (int i = 0; i < count; ++i) {
            unsigned char marker = 0; // any value is accepted
            DString tag;
            file >> marker;
            if (!ReadRecordText(file, tag)) return false;
            TPDAUIEngineElement* child = CreateElement(engine, tag.c_str());
            if (!child) {
                const std::string why = std::string("unknown element type \"") + tag.c_str() + "\"";
                FailRecord(file, why.c_str());
                return false;
            }
            children.Inserta(child);
            if (!child->Load(engine, page, this, nullptr, &file)) return false;
        }
    }
    if (scrollBar) scrollBar->Load(engine, page, this, nullptr);
    return true;
}
