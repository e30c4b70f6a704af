// The element factory (see element_factory.h).
#include "app/uiengine/core/element_factory.h"

#include <cstring>
#include <new>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/element.h"

namespace {

// Turns a tag name into a new element through one table that pairs tags with maker functions.
// Registration fills in the makers that start out null, and creation searches the same table
// before it falls back on the engine's hook for user controls. The table has no lock, so both
// belong on one thread, and a tag must be registered before the first element of that kind is
// wanted.
TPDAUIEngineElement* MakeBox() {
    // Gives null when the allocation fails, which CreateElement passes on to its caller.
    return new (std::nothrow) TPDAUIEngineElementBox;
}

struct TagEntry {
    const char* tag;
    TElementMaker maker; // null until the element's class is built and registers itself
};

// The engine's tags in the order they are tested.
TagEntry tagTable[] = {
    {"box", &MakeBox},         {"label", nullptr},
    {"button", nullptr},       {"checkbox", nullptr},
    {"radiobutton", nullptr},  {"separator", nullptr},
    {"progressbar", nullptr},  {"trackbar", nullptr},
    {"canvas", nullptr},       {"toolbar", nullptr},
    {"menu", nullptr},         {"menuitem", nullptr},
    {"imagebox", nullptr},     {"imagezoomeablebox", nullptr},
    {"imagelist", nullptr},    {"listbox", nullptr},
    {"repeater", nullptr},     {"repeateritem", nullptr},
    {"vscrollbar", nullptr},   {"textbox", nullptr},
    {"combobox", nullptr},     {"imageanimatedbox", nullptr},
    {"autohidebox", nullptr},  {"keyboardbox", nullptr},
    {"sliderbox", nullptr},    {"sliderlabel", nullptr},
    {"autofitlabel", nullptr}, {"iframe", nullptr},
    {"tabbox", nullptr},       {"tabboxbuttons", nullptr},
    {"tabboxbutton", nullptr}, {"tabboxpages", nullptr},
    {"tabboxpage", nullptr},   {"splitter", nullptr},
    {"anchor", nullptr},
};
constexpr int kTagCount = int(sizeof tagTable / sizeof *tagTable);

// Tags of user controls, which the application makes.
constexpr char kUserControlPrefix[] = "usercontrol";

} // namespace

TPDAUIEngineElement* CreateElement(TPDAUIEngine* engine, const char* tagName) {
    if (!tagName) return nullptr;
    TPDAUIEngineElement* element = nullptr;
    bool known = false;
    for (const TagEntry& entry : tagTable) {
        if (std::strcmp(entry.tag, tagName) == 0) {
            // A listed tag counts as known even while its maker is null; it then yields null and
            // is not offered to the hook.
            known = true;
            if (entry.maker) element = entry.maker();
            break;
        }
    }
    // The length leaves out the terminating zero, 12 - 1 = 11 characters, so "usercontrolmap"
    // matches as well as "usercontrol" itself.
    if (!known && engine && engine->createElementHook &&
        std::strncmp(tagName, kUserControlPrefix, sizeof kUserControlPrefix - 1) == 0)
        element = engine->createElementHook(engine->hookContext, tagName);
    if (!element) return nullptr;
    element->id << tagName;
    // With the counter at 4, a "box" gets the id "box5". A failed creation returns earlier and
    // uses up no number; without an engine the id is the bare tag.
    if (engine) element->id << static_cast<int>(++engine->elementCounter);
    return element;
}

void RegistraHooksUiEngine() {
    // Clone makes its copies through the factory.
    TPDAUIEngineElement::SetElementFactory(&CreateElement);
}

bool RegistraCreadorElementoUI(const char* tagName, TElementMaker maker) {
    if (!tagName) return false;
    for (TagEntry& entry : tagTable) {
        if (std::strcmp(entry.tag, tagName) == 0) {
            // A later registration replaces the earlier one, and a null maker makes the tag yield
            // nothing again.
            entry.maker = maker;
            return true;
        }
    }
    return false;
}

int ElementTagCount() {
    return kTagCount;
}

const char* ElementTagAt(int index) {
    return index >= 0 && index < kTagCount ? tagTable[index].tag : nullptr;
}
