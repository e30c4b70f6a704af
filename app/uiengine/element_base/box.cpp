// The box's children, attributes, loading, copies and searches (see box.h).
#include "app/uiengine/element_base/box.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/program_log.h"

namespace {

// Holds a box's children and layout settings, and extends the base element's loading, copying and
// searching to the tree below it. Load has the factory make an element for each description node,
// and AddChild lists it before loading it; a nested box then does the same, so the tree is built
// depth first. While children load from a description, TBoxScaleScope puts the box's own scale in
// place of the shared skin scale. The scroll bar of a VerticalScroll box is kept outside the child
// list, so code that walks the children has to deal with it separately.
constexpr const char* kLayoutWords[kLayoutCount] = {
    "Vertical",
    "VerticalInverted",
    "Horizontal",
    "HorizontalInverted",
    "HorizontalAutoLeftToRight",
    "Flow",
    "Absolute",
    "Stack",
    "StackInverted",
    "VerticalScroll",
    "Table",
    "CardVertical",
    "CardHorizontal",
    "Auto",
    "HorizontalSpaced",
    "VerticalSpaced",
    "HorizontalInvertedSpaced",
};
// SetAttribute stores the index of the word, as it does with kLayoutWords, so moving a word
// changes the meaning of the number stored for it.
constexpr const char* kOverflowWords[] = {"None", "FlexLastChild", "FlexFirstChild", "FlexSecondChild"};
constexpr int kUnderflowWordCount = 3; // FlexSecondChild is an overflow word only

// Above this skin scale compiled and described box scales are ignored.
constexpr float kBoxScaleLimit = 1.5f;
// A node of this name is a user control; its "type" names the control.
constexpr char kUserControlNode[] = "usercontrol";
constexpr char kUserControlTagPrefixBox[] = "usercontrol/";
// The tag of the scroll bar a VerticalScroll box makes.
constexpr char kScrollBarTag[] = "vscrollbar";

bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Case-sensitive. Callers take -1 as a reason to keep the old value, so "vertical" leaves the
// layout as it was. The first count entries must not be null, since strcmp reads them.
int WordIndex(const char* word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (Is(word, words[i])) return i;
    return -1;
}

int32_t Int(const char* value) {
    // Read as long long so that the int32 limits can be tested: 3000000000 becomes 2147483647
    // instead of wrapping round. A text without leading digits gives 0.
    const long long v = std::strtoll(value, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

float CurrentSkinScale() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s ? s->scale : 1.0f;
}

// Whether a name contains "scroll" in any case.
bool NamesScroll(const char* name) {
    std::string lower(name);
    // The cast is needed because tolower is undefined for negative values other than EOF, which a
    // plain char above 127 may be.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("scroll") != std::string::npos;
}

} // namespace

// Puts the box's scale into the shared settings for as long as this object lives. A boxScale of 0
// means that the box has none, and the scale around it stays in force. Scopes nest: that of an
// inner box saves the outer box's scale and puts it back at its end.
TBoxScaleScope::TBoxScaleScope(const TPDAUIEngineElementBox& box) {
    TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    if (!s || box.boxScale == 0.0f || (box.engine && box.engine->compilingSkins)) return;
    saved = s->scale;
    s->scale = box.boxScale;
    replaced = true;
}

TBoxScaleScope::~TBoxScaleScope() {
    // A scope that replaced nothing never read the old scale, so it has nothing to put back.
    if (!replaced) return;
    // The settings are looked up again, so no pointer kept from the constructor is used should
    // they have gone meanwhile.
    if (TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current()) s->scale = saved;
}

TPDAUIEngineElementBox::TPDAUIEngineElementBox() {
    typeName = "box";
    pack = kAlignStretch;
    align = kAlignStretch;
    background[kStateNormal].kind = kBackgroundNone;
}

TPDAUIEngineElementBox::~TPDAUIEngineElementBox() {
    children.Vacia(true);
    // The bar is not in the child list and needs a delete of its own; for a box that never made
    // one this deletes null, which does nothing.
    delete scrollBar;
}

// ---- Children

void TPDAUIEngineElementBox::AddChild(TPDAUIEngineElement* child, const TPDAUIEngineXml* node) {
    if (!child) return;
    // A VerticalInverted box puts each new child in front, so adding A, B and C leaves C, B, A in
    // the list; -1 appends.
    children.Inserta(child, layout == kLayoutVerticalInverted ? 0 : -1);
    // Loading turns skin numbers into pixels, a border's width for one, so the scope has to last
    // until the child's Load returns.
    TBoxScaleScope scale(*this);
    child->Load(engine, page, this, node);
}

void TPDAUIEngineElementBox::InsertChild(TPDAUIEngineElement* child, int index, const TPDAUIEngineXml* node) {
    if (!child) return;
    // Positions from 0 to Count() are taken as given, the last one meaning the end; anything else
    // appends. The layout plays no part here, unlike in AddChild.
    if (index < 0 || index > children.Count()) index = -1;
    children.Inserta(child, index);
    // A box that has no engine yet only lists the child and does not load it.
    if (engine) child->Load(engine, page, this, node);
}

void TPDAUIEngineElementBox::RemoveChild(TPDAUIEngineElement* child) {
    const int i = children.Busca(child);
    // Only direct children are found; an element deeper in the tree is left alone.
    if (i < 0) return;
    // Detach runs while the child still has its parent, page and engine. They are cleared
    // afterwards so that it keeps no pointer into the tree it left.
    child->Detach();
    child->parent = nullptr;
    child->page = nullptr;
    child->engine = nullptr;
    children.Elimina(i);
}

void TPDAUIEngineElementBox::RemoveAllChildren() {
    // All children are detached before the list is emptied, so each Detach runs while its siblings
    // are still listed.
    for (int i = 0; i < children.Count(); ++i)
        children[i]->Detach();
    children.Vacia(true);
}

int TPDAUIEngineElementBox::CountVisibleChildren() const {
    int n = 0;
    for (int i = 0; i < children.Count(); ++i)
        n += children[i]->visible ? 1 : 0;
    return n;
}

// Hidden children take no number: with A hidden and B and C visible, C gives 1. The visibility
// test comes first, so a hidden child gives -1, just like one that is not in the box.
int TPDAUIEngineElementBox::VisibleIndexOfChild(const TPDAUIEngineElement* child) const {
    int n = 0;
    for (int i = 0; i < children.Count(); ++i) {
        if (!children[i]->visible) continue;
        if (children[i] == child) return n;
        ++n;
    }
    return -1;
}

// ---- Attributes

void TPDAUIEngineElementBox::SetAttribute(const char* name, const char* value) {
    if (!name || !value) return;
    if (Is(name, "layout")) {
        const int i = WordIndex(value, kLayoutWords, kLayoutCount);
        // An unknown word is dropped here and is not passed on to the base class; only unknown
        // attribute names go there.
        if (i >= 0) layout = i;
    } else if (Is(name, "layoutRows") || Is(name, "boxScale")) {
        layoutRows = Int(value);
    } else if (Is(name, "layoutColumns")) {
        layoutColumns = Int(value);
    } else if (Is(name, "layoutCardIndex")) {
        layoutCardIndex = Int(value);
    } else if (Is(name, "layoutTableSkipCells")) {
        layoutTableSkipCells = Int(value);
    } else if (Is(name, "layoutTableOnCellOverflowYResizeCell")) {
        // Only the exact word "true" switches it on; "True" and "1" switch it off.
        layoutTableOnCellOverflowYResizeCell = Is(value, "true");
    } else if (Is(name, "drawInInvertOrder")) {
        drawInInvertOrder = Is(value, "true");
    } else if (Is(name, "overflowY") || Is(name, "overflowX")) {
        const int i = WordIndex(value, kOverflowWords, 4);
        // Index 8 is the last letter of "overflowY" or "overflowX", the only place where the two
        // names differ.
        if (i >= 0) (name[8] == 'Y' ? overflowY : overflowX) = i;
    } else if (Is(name, "underflowY") || Is(name, "underflowX")) {
        const int i = WordIndex(value, kOverflowWords, kUnderflowWordCount);
        // These names are one letter longer, hence index 9. The shorter word count makes
        // "FlexSecondChild" unknown here, so it leaves the value unchanged.
        if (i >= 0) (name[9] == 'Y' ? underflowY : underflowX) = i;
    } else {
        TPDAUIEngineElement::SetAttribute(name, value);
    }
}

DString TPDAUIEngineElementBox::GetAttribute(const char* name) {
    DString out;
    if (!name) return out;
    if (Is(name, "layout")) {
        // A layout number outside the table gives an empty text instead of a read past its end.
        if (layout >= 0 && layout < kLayoutCount) out = kLayoutWords[layout];
    } else if (Is(name, "layoutRows") || Is(name, "boxScale")) {
        out << static_cast<int>(layoutRows);
    } else if (Is(name, "layoutColumns")) {
        out << static_cast<int>(layoutColumns);
    } else if (Is(name, "layoutCardIndex")) {
        out << static_cast<int>(layoutCardIndex);
    } else if (Is(name, "layoutTableSkipCells")) {
        out << static_cast<int>(layoutTableSkipCells);
    } else if (Is(name, "layoutTableOnCellOverflowYResizeCell")) {
        out = layoutTableOnCellOverflowYResizeCell ? "true" : "false";
    } else if (Is(name, "drawInInvertOrder")) {
        out = drawInInvertOrder ? "true" : "false";
    } else {
        out = TPDAUIEngineElement::GetAttribute(name);
    }
    return out;
}

// ---- Loading and copies

bool TPDAUIEngineElementBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                  TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // The base part comes first: children need the engine and page it receives, and the layout
    // decides at which end AddChild inserts. With a stream the node is withheld, so the two
    // sources are never mixed.
    if (!TPDAUIEngineElement::Load(newEngine, newPage, newParent, stream ? nullptr : node, stream)) return false;
    // With a stream the work ends here: this method then makes neither children nor a scroll bar.
    if (stream) return true;
    if (node) {
        // Must come before the scope below, which takes 0 as no scale of its own, so the children
        // load at the skin scale. A skin scale of exactly 1.5 still keeps the box's scale.
        if (CurrentSkinScale() > kBoxScaleLimit) boxScale = 0.0f;
        {
            // The inner block ends this scope before the scroll bar is made, so the bar loads at
            // the surrounding scale.
            TBoxScaleScope scale(*this);
            for (int i = 0; i < node->children.Count(); ++i) {
                const TPDAUIEngineXml* childNode = node->children[i];
                DString tag;
                // A user control node with type "clock" gets the tag "usercontrol/clock"; every
                // other node uses its own name as the tag.
                if (childNode->name == kUserControlNode) {
                    tag = kUserControlTagPrefixBox;
                    tag << childNode->GetAttribute("type", "");
                } else {
                    tag = childNode->name;
                }
                TPDAUIEngineElement* child = CreateElement(engine, tag.c_str());
                // Where the factory gives nothing, the node is skipped with everything below it,
                // and its siblings still load.
                if (child) AddChild(child, childNode);
            }
        }
    }
    // The test for an existing bar keeps a second Load from replacing it and losing the first. A
    // copied box gets its bar here as well, since CopyFrom does not copy one.
    if (layout == kLayoutVerticalScroll && !scrollBar) CreateScrollBar(node);
    return true;
}

void TPDAUIEngineElementBox::CreateScrollBar(const TPDAUIEngineXml* node) {
    TPDAUIEngineElement* made = CreateElement(engine, kScrollBarTag);
    // If the factory gives nothing or an element of another type, the cast is null; the element is
    // deleted and the box goes on without a bar. That is why other methods test scrollBar even for
    // a VerticalScroll layout.
    scrollBar = dynamic_cast<TPDAUIEngineScrollBarBase*>(made);
    if (!scrollBar) {
        delete made;
        return;
    }
    if (node) {
        // Set before the loop so that the box's description can override it: "autoScroll" itself
        // contains "scroll" and is handed on like the other such attributes.
        scrollBar->SetAttribute("autoScroll", "true");
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            const TPDAUIEngineXml::TAttribute* a = node->GetAttributeAt(i);
            if (a && NamesScroll(a->name.c_str())) scrollBar->SetAttribute(a->name.c_str(), a->value.c_str());
        }
    } else {
        // Without a description there is nothing to hand on, so the bar gets fixed settings.
        scrollBar->SetAttribute("showTrackBar", "false");
        scrollBar->SetAttribute("scrollTimeout", "25");
        scrollBar->SetAttribute("autoScroll", "true");
        scrollBar->SetAttribute("smothScroll", "true");
        scrollBar->SetAttribute("scrollmode", "iscroll");
    }
    // The node stays out of this call because it describes the box, not the bar; the bar's
    // attributes have already been set above.
    scrollBar->Load(engine, page, this, nullptr);
}

void TPDAUIEngineElementBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const TPDAUIEngineElementBox* o = dynamic_cast<const TPDAUIEngineElementBox*>(&other);
    // The source may be an element of another kind; then only the base part is copied.
    if (!o) return;
    layout = o->layout;
    layoutColumns = o->layoutColumns;
    layoutRows = o->layoutRows;
    layoutCardIndex = o->layoutCardIndex;
    layoutTableSkipCells = o->layoutTableSkipCells;
    layoutTableOnCellOverflowYResizeCell = o->layoutTableOnCellOverflowYResizeCell;
    overflowY = o->overflowY;
    overflowX = o->overflowX;
    underflowY = o->underflowY;
    underflowX = o->underflowX;
    boxScale = o->boxScale;
    for (int i = 0; i < o->children.Count(); ++i) {
        // Each child is cloned, so the two boxes share none. One that cannot be cloned is left
        // out.
        TPDAUIEngineElement* copy = o->children[i]->Clone();
        if (!copy) continue;
        // Added in the other box's order: its list already holds a VerticalInverted box's reversed order.
        children.Inserta(copy);
        TBoxScaleScope scale(*this);
        // The copy is tied to this box and its engine and page, not to those of the source.
        copy->Load(engine, page, this, nullptr);
    }
}

void TPDAUIEngineElementBox::Detach() {
    // Emptied while the box itself is still attached. To be used again after Detach, the box needs
    // its children added anew.
    RemoveAllChildren();
    TPDAUIEngineElement::Detach();
}

void TPDAUIEngineElementBox::GetFont() {
    TPDAUIEngineElement::GetFont();
    for (int i = 0; i < children.Count(); ++i)
        children[i]->GetFont();
}

void TPDAUIEngineElementBox::TranslateLabel() {
    TPDAUIEngineElement::TranslateLabel();
    for (int i = 0; i < children.Count(); ++i)
        children[i]->TranslateLabel();
}

void TPDAUIEngineElementBox::ClearSizeCache() {
    for (int i = 0; i < children.Count(); ++i)
        children[i]->ClearSizeCache();
}

int64_t TPDAUIEngineElementBox::MemoryUsed() const {
    // The size of the whole object already includes the base part, so adding the base class's
    // figure would count it twice.
    int64_t total = int64_t(sizeof *this);
    for (int i = 0; i < children.Count(); ++i)
        total += children[i]->MemoryUsed();
    if (scrollBar) total += scrollBar->MemoryUsed();
    return total;
}

// One scrolling element anywhere below is enough, since nested boxes ask their own children in
// turn. Of the bar only its own flag is read.
bool TPDAUIEngineElementBox::IsScrolling() {
    if (scrolling) return true;
    for (int i = 0; i < children.Count(); ++i)
        if (children[i]->IsScrolling()) return true;
    return scrollBar && scrollBar->scrolling;
}

// ---- Searches

TPDAUIEngineElement* TPDAUIEngineElementBox::FindElementById(const char* elementId, bool report) {
    if (!elementId) return nullptr;
    // The box itself comes first, then its children depth first in list order, so with duplicate
    // ids the first one met wins.
    if (id == elementId) return this;
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        TPDAUIEngineElementBox* box = dynamic_cast<TPDAUIEngineElementBox*>(c);
        // Nested boxes search without reporting: a miss in one branch is normal, and only the
        // outermost call knows that the id is nowhere.
        TPDAUIEngineElement* found = box ? box->FindElementById(elementId, false) : (c->id == elementId ? c : nullptr);
        if (found) return found;
    }
    if (scrollBar && scrollBar->id == elementId) return scrollBar;
    if (report) {
        // A page that looks for an element its description lacks cannot go on; stop the engine in order
        // (so the application saves what it holds) instead of ending the process on the spot.
        TPDAUIEngineElementPage* p = GetPage();
        DString reason("element not found: ");
        reason << elementId << " on page " << (p ? p->pageName.c_str() : "");
        // Without an engine there is nothing to stop, so the text is only logged. In both cases
        // the method still returns null, which callers have to expect.
        if (engine) {
            engine->Terminate(reason.c_str());
        } else {
            RegistraComun(reason.c_str(), true);
        }
    }
    return nullptr;
}

// The same walk as FindElementById, but a miss is never reported, so it suits names that may be
// absent.
TPDAUIEngineElement* TPDAUIEngineElementBox::FindElementByName(const char* elementName) {
    if (!elementName) return nullptr;
    if (name == elementName) return this;
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        TPDAUIEngineElementBox* box = dynamic_cast<TPDAUIEngineElementBox*>(c);
        TPDAUIEngineElement* found = box ? box->FindElementByName(elementName) : (c->name == elementName ? c : nullptr);
        if (found) return found;
    }
    if (scrollBar && scrollBar->name == elementName) return scrollBar;
    return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElementBox::FindByNumber(int32_t number) {
    if (uniqueNumber == number) return this;
    // The bar counts only while the layout is VerticalScroll, and it is tried before the children,
    // who answer for their own subtrees.
    if (layout == kLayoutVerticalScroll && scrollBar && scrollBar->uniqueNumber == number) return scrollBar;
    for (int i = 0; i < children.Count(); ++i)
        if (TPDAUIEngineElement* found = children[i]->FindByNumber(number)) return found;
    return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElementBox::FindByClass(const char* classText) {
    if (TPDAUIEngineElement* self = TPDAUIEngineElement::FindByClass(classText)) return self;
    for (int i = 0; i < children.Count(); ++i)
        if (TPDAUIEngineElement* found = children[i]->FindByClass(classText)) return found;
    return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElementBox::FindByTag(const char* tag) {
    if (TPDAUIEngineElement* self = TPDAUIEngineElement::FindByTag(tag)) return self;
    // The bar's own search serves only as a test; the result is the bar itself.
    if (layout == kLayoutVerticalScroll && scrollBar && scrollBar->FindByTag(tag)) return scrollBar;
    for (int i = 0; i < children.Count(); ++i)
        if (TPDAUIEngineElement* found = children[i]->FindByTag(tag)) return found;
    return nullptr;
}

// Puts each child before its own descendants. The box itself and its scroll bar are not added, and
// whatever out already holds stays in it.
void TPDAUIEngineElementBox::CollectDescendants(VectorP<TPDAUIEngineElement>& out, bool onlyActive) {
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        // A hidden or disabled child is left out with its whole subtree, even where an element
        // inside it is visible and enabled.
        if (onlyActive && !(c->visible && c->enabled)) continue;
        out.Inserta(c);
        c->CollectDescendants(out, onlyActive);
    }
}
