// The page (see page.h).
#include "app/uiengine/element_base/page.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/program_log.h"
#include "base/time_values.h"

namespace {

// Sizes from this value up mean "no maximum".
constexpr int kNoMaximum = 2048;

// A null pointer counts as an empty text here, so attribute values can be compared without a check
// first.
bool Same(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

constexpr char kOpenPageCaption[] = "Open page";
// The last byte of a compiled page.
constexpr unsigned char kPageEndByte = '_';
constexpr char kBadEndByteMessage[] = "Error opening page, last byte must be '_'.";
constexpr char kUserControlNode[] = "usercontrol";

// Whether the text ends where its root element ends: with the root's closing tag, or with "/>" for a root
// without children. A file cut short (a copy or a save that did not finish) ends elsewhere.
bool EndsWithRoot(const std::string& text, const TPDAUIEngineXml& root) {
    // Only white space and zero bytes may follow the root. For "</page >" plus a line break, end
    // drops from 9 to 8, just after '>', and close then steps back over the blank to 6, where
    // "</page" must end.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\0' || std::isspace(static_cast<unsigned char>(text[end - 1]))))
        --end;
    if (end < 2 || text[end - 1] != '>') return false;
    // A root with children cannot end in "/>": there the last tag belongs to a child, which is how
    // a file cut off after a complete child is recognised.
    if (text[end - 2] == '/') return root.children.Count() == 0;
    size_t close = end - 1;
    while (close > 0 && std::isspace(static_cast<unsigned char>(text[close - 1])))
        --close;
    const std::string closing = std::string("</") + root.name.c_str();
    return close >= closing.size() && text.compare(close - closing.size(), closing.size(), closing) == 0;
}

// Gives every user control node of the tree the root attributes and children of its own description (the
// description's values win) and marks it expanded, so that the control does not read its file again.
void GraftUserControls(TPDAUIEngineResourceCache& resources, TPDAUIEngineXml& root) {
    VectorP<TPDAUIEngineXml> nodes(8, 8, false);
    // The list is filled before any grafting, so user control nodes that arrive with a grafted
    // description are not visited by this loop.
    root.FindDescendants(kUserControlNode, nodes);
    for (int i = 0; i < nodes.Count(); ++i) {
        TPDAUIEngineXml* node = nodes[i];
        DString fileName = node->GetAttribute("type", "");
        if (fileName.IsEmpty()) continue;
        fileName << ".xml";
        std::string text, error;
        TPDAUIEngineXml control;
        // A control whose description cannot be read is left without the expanded mark and does
        // not stop the page from loading.
        if (!ReadPageDescription(resources, fileName, text, control, error)) continue;
        node->MergeFrom(control);
        node->SetAttribute("usercontrolexpanded", "true");
    }
}

} // namespace

// Reads and parses one description; false with the reason in error.
// fileName becomes the name of the file that opened (a landscape variant, in landscape mode).
bool ReadPageDescription(TPDAUIEngineResourceCache& resources, DString& fileName, std::string& text,
                         TPDAUIEngineXml& root, std::string& error) {
    DString reason;
    text = resources.ReadSkinTextFile(fileName, reason);
    if (text.empty()) {
        error = reason.IsEmpty() ? "the file is empty" : reason.c_str();
        return false;
    }
    // The parser writes into the text; its end is kept to check the file is whole.
    constexpr size_t kTailBytes = 1024;
    // The size test keeps the unsigned subtraction from wrapping on short texts. A text of 5000
    // bytes is kept from byte 3976 on, a text of 300 bytes whole.
    const std::string tail = text.substr(text.size() > kTailBytes ? text.size() - kTailBytes : 0);
    if (!root.Parse(text.data())) {
        error = "the file holds no readable XML element";
        return false;
    }
    if (!EndsWithRoot(tail, root)) {
        error = "the file ends before its root element does";
        return false;
    }
    return true;
}

TPDAUIEngineElementPage::TPDAUIEngineElementPage(const char* name)
    : resources(TPDAUIEngine::Current()), pageName(name) {
    pageName.A_Minusculas();
    typeName = "page";
    id = name;
    flex = 1;
    page = this;
    background[kStateNormal].kind = kBackgroundColour;
    background[kStateNormal].colour = TColoresIG::F_Gray();
    loadTime = GetTickCountAdv();
}

TPDAUIEngineElementPage::~TPDAUIEngineElementPage() {
    // The children leave while the page's timer list, references and bitmap cache still exist.
    RemoveAllChildren();
}

// Resets the page for a fresh load, then lets the box read from node or stream. The element
// pointers are cleared first, since they may refer to elements of an earlier load. The skin values
// noted here are what IsOutOfDate compares with later. The engine hears of the page only after the
// box has loaded.
bool TPDAUIEngineElementPage::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage*, TPDAUIEngineElement* newParent,
                                   const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    layout = kLayoutVertical;
    engine = newEngine;
    resources.SetEngine(newEngine);
    page = this;
    repaintElement = mouseTarget = hovered = keyTarget = focused = nullptr;
    result = closing = rebuildRequested = 0;
    // The inner padding outlives the reset, unlike the other sides, so spacing set before the load
    // still applies unless the record or description replaces it.
    const int32_t inner = padding.innerPixels, innerWritten = padding.innerWritten, innerUnit = padding.innerUnit;
    margin.Clear();
    padding.Clear();
    padding.innerPixels = inner, padding.innerWritten = innerWritten, padding.innerUnit = innerUnit;
    if (engine) {
        const TPDAUIEngineSkinSettings& skin = engine->skin;
        skinNameAtLoad = skin.name;
        landscapeAtLoad = skin.landscape;
        languageAtLoad = skin.idLang;
        themeAtLoad = skin.theme;
        scaleAtLoad = skin.scale;
    }
    if (!TPDAUIEngineElementBox::Load(newEngine, this, newParent, node, stream)) return false;
    // Set again because the box has just read its own values, and a page keeps a flex of 1
    // whatever they were.
    flex = 1;
    loadTime = GetTickCountAdv();
    if (engine) engine->OnPageLoaded(this);
    return true;
}

// Tries the compiled page first and falls back to the XML description. On false the page still
// exists, but it is empty and closing, so the caller must not treat it as loaded.
bool TPDAUIEngineElementPage::LoadPage(TPDAUIEngine* newEngine, TPDAUIEngineElement* newParent, const char* name) {
    pageName = name;
    pageName.A_Minusculas();
    engine = newEngine;
    resources.SetEngine(newEngine);
    // Compiled pages and style sheets come with the skins; until then pages are read from their XML.
    bool landscape = engine && engine->skin.landscape;
    // Forced orientations are ignored while skins compile. If both flags are set, portrait wins
    // because it is tested last.
    if (engine && !engine->compilingSkins) {
        if (forceLandscape) landscape = true;
        if (forcePortrait) landscape = false;
    }
    std::string text, error;
    TPDAUIEngineXml root;
    bool read = false;
    if (engine) {
        // The skin's files are looked up as in the forced orientation (the landscape variant first).
        const uint8_t skinLandscape = engine->skin.landscape;
        // This changes the engine's shared skin settings for the lookup only, so each way out of
        // this block has to put skinLandscape back. Left changed, it would make other pages look
        // out of date to IsOutOfDate.
        engine->skin.landscape = landscape;
        // While skins compile, pages are built from their descriptions only.
        DString compiledName(name), reason;
        std::unique_ptr<TFicheroZVK> compiled =
            engine->compilingSkins ? nullptr : resources.OpenSkinPage(compiledName, reason);
        if (compiled) {
            // A compiled page is complete at this point: it returns without the grafting and style
            // sheet steps below, which work on XML only. A failed one is logged, and loading goes
            // on with the description.
            if (LoadCompiledPage(*compiled, newParent, reason)) {
                engine->skin.landscape = skinLandscape;
                fileName = compiledName;
                TranslateLabel();
                GetFont();
                return true;
            }
            DString message("Error opening page ");
            message << compiledName << ": " << reason;
            RegistraComun(message.c_str(), true);
        }
        fileName = name;
        fileName << ".xml";
        read = ReadPageDescription(resources, fileName, text, root, error);
        engine->skin.landscape = skinLandscape;
    } else {
        fileName = name;
        fileName << ".xml";
        error = "no engine";
    }
    if (!read) {
        // Only this page fails: it stays empty and closes; without a page below, the engine quits in order.
        DString message("Error loading ");
        message << fileName << ": " << error.c_str();
        TPDAUIEngineElementPage::Load(engine, this, newParent, nullptr);
        if (engine) {
            engine->ShowErrorMessage(message.c_str(), kOpenPageCaption);
            // The page counts as the bottom one when the list is empty or when it is the first
            // entry.
            const bool bottom = engine->pages.Count() == 0 || engine->pages[0] == this;
            Close(0);
            if (bottom) engine->Terminate(message.c_str());
        } else {
            Close(0);
        }
        return false;
    }
    // Grafting comes before the style sheet so that nodes brought in by user controls are styled
    // together with the page's own.
    GraftUserControls(resources, root);
    if (engine) engine->skin.styleSheet.ApplyToXml(&root);
    TPDAUIEngineElementPage::Load(engine, this, newParent, &root);
    TranslateLabel();
    GetFont();
    return true;
}

// Names and values are compared with their case. The flags turn on only for "true", and any other
// value, null included, turns them off. Names not handled here go on to the box.
void TPDAUIEngineElementPage::SetAttribute(const char* attributeName, const char* value) {
    const char* n = attributeName ? attributeName : "";
    if (Same(n, "avoidChangeFocus")) {
        avoidChangeFocus = Same(value, "true");
    } else if (Same(n, "avoidPreviousPageBackgroundEffect")) {
        avoidPreviousPageBackgroundEffect = Same(value, "true");
    } else if (Same(n, "focusToFirstVisibleElementOnLoad")) {
        focusToFirstVisibleElementOnLoad = Same(value, "true");
    } else if (Same(n, "transition")) {
        transition = Same(value, "rtl") ? kTransitionSlide : Same(value, "fadein") ? kTransitionFade : kTransitionNone;
    } else {
        TPDAUIEngineElementBox::SetAttribute(attributeName, value);
    }
}

DString TPDAUIEngineElementPage::GetAttribute(const char* attributeName) {
    const char* n = attributeName ? attributeName : "";
    if (Same(n, "avoidChangeFocus")) return DString(avoidChangeFocus ? "true" : "false");
    if (Same(n, "avoidPreviousPageBackgroundEffect"))
        return DString(avoidPreviousPageBackgroundEffect ? "true" : "false");
    if (Same(n, "focusToFirstVisibleElementOnLoad")) return DString(focusToFirstVisibleElementOnLoad ? "1" : "0");
    if (Same(n, "transition"))
        return DString(transition == kTransitionSlide ? "rtl" : transition == kTransitionFade ? "fadein" : "none");
    return TPDAUIEngineElementBox::GetAttribute(attributeName);
}

// Works out the page rectangle from the screen, the maximum size and the margins. On a screen 1000
// wide, a maximum width of 600 gives x 200 and w 600; a left margin of 20 then makes that 220 and
// 580, and a right margin of 10 leaves w at 570. The full-screen flag is only ever cleared here,
// never set.
void TPDAUIEngineElementPage::Relayout() {
    if (closing) return;
    ClearSizeCache();
    auto* frame = parent ? dynamic_cast<TPDAUIEngineElementBox*>(parent) : nullptr;
    // A page inside an iframe does not place itself on the screen; it passes the request to the
    // frame and drops its own.
    if (frame && parent->typeName == "iframe") {
        frame->RequestRelayout();
        relayoutRequested = 0;
        return;
    }
    const TPDAUIEngineSkinSettings* skin = engine ? &engine->skin : TPDAUIEngineSkinSettings::Current();
    const int screenW = skin ? skin->width : 0;
    const int screenH = skin ? skin->height : 0;
    int x = 0, y = 0, w = screenW, h = screenH;
    if (maximumWidth < kNoMaximum) {
        w = maximumWidth;
        x = screenW / 2 - maximumWidth / 2;
        fullScreen = 0;
    }
    if (margin.leftPixels != 0) {
        x += margin.leftPixels;
        w -= margin.leftPixels;
        fullScreen = 0;
    }
    if (margin.rightPixels != 0) {
        w -= margin.rightPixels;
        fullScreen = 0;
    }
    if (maximumHeight < kNoMaximum) {
        h = maximumHeight;
        y = screenH / 2 - maximumHeight / 2;
        fullScreen = 0;
    }
    if (margin.topPixels != 0) {
        y += margin.topPixels;
        h -= margin.topPixels;
        fullScreen = 0;
    }
    if (margin.bottomPixels != 0) {
        h -= margin.bottomPixels;
        fullScreen = 0;
    }
    SetBounds(x, y, w, h);
    relayoutRequested = 0;
}

// Sets a popup's height to its content, up to 85 percent of the screen, and returns false when the
// content is taller. On a screen 600 high the limit is 510: content of 400 gives 400 and true,
// content of 700 gives 510 and false. Pages of other classes are left alone and return true.
bool TPDAUIEngineElementPage::FitPopupHeight() {
    if (className != "popup" && className != "popupMaximized") return true;
    // Limits left by an earlier call are lifted before measuring. The vertical margins go to zero
    // below because Relayout would subtract them from the fitted height.
    maximumHeight = 999999;
    minimumHeight = 0;
    const int p = GetPreferredHeight(width - 5);
    const TPDAUIEngineSkinSettings* skin = engine ? &engine->skin : TPDAUIEngineSkinSettings::Current();
    const int limit = (skin ? skin->height : 0) * 85 / 100;
    margin.topPixels = margin.bottomPixels = 0;
    minimumHeight = maximumHeight = p < limit ? p : limit;
    return p <= limit;
}

void TPDAUIEngineElementPage::Paint(IDC& dc, int x, int y) {
    // A pending layout is done before anything is drawn, so the painting and the screen rectangle
    // use the new bounds. The rectangle is updated even when the page is hidden or closing.
    if (relayoutRequested) Relayout();
    if (visible && !closing) {
        animations.Step(dc);
        TPDAUIEngineElementBox::Paint(dc, x, y);
    }
    screenRect = TRectIG(x + left, y + top, x + left + width, y + top + height);
}

void TPDAUIEngineElementPage::OnMouseUp(int x, int y, int button, bool& handled) {
    if (button == 0 && enabled && !onCommand.IsEmpty()) {
        RaiseCommand(onCommand.c_str(), 0, 0, true, 0);
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
}

// Runs the page's own OnCommand at once and returns the result left in the command. The remaining
// arguments are not used.
int TPDAUIEngineElementPage::RaiseCommand(const char* commandName, int, int, bool, int) {
    TPDAUIEngineCommand command(this, commandName);
    OnCommand(command);
    return command.result;
}

// Only marks the page and wakes the engine's timer; the object stays alive, so callers may still
// use it after this call. The result is kept in one byte, so a code of 256 would read back as 0.
void TPDAUIEngineElementPage::Close(int resultCode) {
    result = uint8_t(resultCode);
    visible = 0;
    closing = 1;
    if (engine) engine->WakeTimer();
}

void TPDAUIEngineElementPage::Unload() {
    // Focus is given up first, while the elements are still attached. The backgrounds lose their
    // bitmaps along with the cache so that the page can be loaded again without old pointers.
    SetFocus(nullptr, false);
    TPDAUIEngineElementBox::Detach();
    resources.Clear();
    for (TPDAUIEngineBackground& b : background)
        b.bitmap = nullptr;
}

// Unload names the box's Detach explicitly; a plain Detach call there would come back here and
// never end.
void TPDAUIEngineElementPage::Detach() {
    Unload();
}

void TPDAUIEngineElementPage::Reload() {
    // A page that is kept takes over the new orientation as its own, so IsOutOfDate stops
    // reporting it for that reason.
    if (keepOnReorientation) {
        if (engine) landscapeAtLoad = engine->skin.landscape;
        return;
    }
    // Unloading detaches the page itself too, which forgets its engine.
    TPDAUIEngine* const owner = engine;
    Unload();
    // No description or stream is passed, so the content is left to the "load" command sent below.
    // Load also notes the current skin values again, and the layout is requested last, once the
    // command has run.
    Load(owner, this, parent, nullptr);
    TranslateLabel();
    TPDAUIEngineCommand load(nullptr, "load");
    OnCommand(load);
    RequestRelayout();
    rebuildRequested = 0;
    RequestRepaint();
}

void TPDAUIEngineElementPage::RequestRebuild() {
    rebuildRequested = 1;
    RequestRepaint();
}

bool TPDAUIEngineElementPage::IsTopPage() {
    if (!engine) return false;
    TPDAUIEngineElementPage* top = engine->TopPage();
    if (!top) return false;
    // A page inside another element also counts as top when the page its parent belongs to is the
    // top one.
    return top == this || (parent && top == parent->GetPage());
}

// A changed language matters only for the top page; one further down keeps its old languageAtLoad
// and reports the change once it is on top. The scale must differ by more than 0.5: going from 1
// to 1.5 changes nothing, going to 1.75 does.
bool TPDAUIEngineElementPage::IsOutOfDate() {
    if (closing || !engine) return false;
    const TPDAUIEngineSkinSettings& skin = engine->skin;
    if (skin.name != skinNameAtLoad.c_str() || skin.theme != themeAtLoad.c_str()) return true;
    if (skin.landscape != landscapeAtLoad) return true;
    if (skin.idLang != languageAtLoad && IsTopPage()) return true;
    return std::fabs(skin.scale - scaleAtLoad) > 0.5f;
}

// Elements are remembered by name, since a rebuild replaces the objects and the pointers would no
// longer hold. A name is left untouched when there is no such element, and RestoreElementState
// skips empty names.
void TPDAUIEngineElementPage::SaveElementState(DString& mouseTargetName, DString& hoveredName) {
    if (mouseTarget) mouseTargetName = mouseTarget->GetInheritedName();
    if (hovered) hoveredName = hovered->GetInheritedName();
}

void TPDAUIEngineElementPage::RestoreElementState(const DString& mouseTargetName, const DString& hoveredName) {
    if (!mouseTargetName.IsEmpty()) mouseTarget = FindElementByName(mouseTargetName.c_str());
    if (!hoveredName.IsEmpty()) hovered = FindElementByName(hoveredName.c_str());
}

void TPDAUIEngineElementPage::SaveFocus() {
    savedFocusName = focused ? focused->name : DString();
}

// Sets the pointer directly instead of calling SetFocus. The saved name is cleared, so each
// SaveFocus serves one restore.
void TPDAUIEngineElementPage::RestoreFocus() {
    focused = FindElementByName(savedFocusName.c_str());
    savedFocusName = DString();
}

int64_t TPDAUIEngineElementPage::MemoryUsed() const {
    // The size of the page object already includes its box part, so the box's size is taken off
    // the base total to avoid counting it twice.
    return TPDAUIEngineElementBox::MemoryUsed() - int64_t(sizeof(TPDAUIEngineElementBox)) + int64_t(sizeof *this) +
           resources.MemoryUsed();
}

TPDAUIEngineElementPage* TPDAUIEngineElementPage::GetPage() {
    return parent ? parent->GetPage() : this;
}

// ---- Compiled pages

bool TPDAUIEngineElementPage::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    // LoadRecord reads these fields in the same order and sizes, after the box's part: three flag
    // bytes, the transition as an int, then the end byte. A change on one side needs the same
    // change on the other.
    file << avoidChangeFocus << avoidPreviousPageBackgroundEffect << focusToFirstVisibleElementOnLoad
         << static_cast<int>(transition) << kPageEndByte;
    return true;
}

bool TPDAUIEngineElementPage::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    unsigned char flags[3] = {};
    for (unsigned char& f : flags)
        file >> f;
    int storedTransition = 0;
    unsigned char end = 0;
    file >> storedTransition >> end;
    // The page's own fields are read into locals and assigned only after this check. An unknown
    // transition becomes none, and a wrong end byte is reported but the page still loads.
    if (RecordReadFailed(file)) return false;
    avoidChangeFocus = flags[0] != 0;
    avoidPreviousPageBackgroundEffect = flags[1] != 0;
    focusToFirstVisibleElementOnLoad = flags[2] != 0;
    transition = storedTransition == kTransitionSlide || storedTransition == kTransitionFade ? storedTransition
                                                                                             : int32_t(kTransitionNone);
    if (end != kPageEndByte && engine) engine->ShowErrorMessage(kBadEndByteMessage, kOpenPageCaption);
    return true;
}

bool TPDAUIEngineElementPage::LoadCompiledPage(TFicheroZVK& file, TPDAUIEngineElement* newParent, DString& reason) {
    std::unique_ptr<TPDAUIEngineRecordReader> reader = TPDAUIEngineRecordReader::ReadWhole(file, reason);
    if (!reader) return false;
    // What a failed read changes goes back, so that the description then loads onto the page as it was.
    TPDAUIEngineElementBox saved;
    // Taken before Load, which clears margins and padding and resets other fields before the
    // record is read. The id, the flags and the transition are kept separately and put back by
    // hand after the copy.
    saved.CopyFrom(*this);
    const DString savedId = id;
    // The order here must match the indexes used when the flags are put back.
    const uint8_t savedFlags[] = {drawInInvertOrder,
                                  scrollBarOverlay,
                                  reserved,
                                  avoidChangeFocus,
                                  avoidPreviousPageBackgroundEffect,
                                  focusToFirstVisibleElementOnLoad};
    const int32_t savedTransition = transition;

    unsigned char marker = 0; // any value is accepted
    DString tag;
    *reader >> marker >> tag;
    // If the marker or the tag could not be read, Load is not called at all, but the restore below
    // still runs.
    if (!reader->Failed() && Load(engine, this, newParent, nullptr, reader.get())) return true;
    reason = reader->Reason();
    // Children and scroll bar from the partial read are removed before the saved box is copied
    // back. The pointer is set to null so that the copy does not meet a deleted scroll bar.
    RemoveAllChildren();
    delete scrollBar;
    scrollBar = nullptr;
    TPDAUIEngineElementBox::CopyFrom(saved);
    id = savedId;
    drawInInvertOrder = savedFlags[0], scrollBarOverlay = savedFlags[1], reserved = savedFlags[2];
    avoidChangeFocus = savedFlags[3], avoidPreviousPageBackgroundEffect = savedFlags[4];
    focusToFirstVisibleElementOnLoad = savedFlags[5];
    transition = savedTransition;
    return false;
}
