// The page's core (see page.h).
#include "app/uiengine/elements/page.h"

#include "app/uiengine/core/engine.h"

// Lets a page ask for its own closing by setting flags and waking the engine, finds the outermost
// page by climbing through parents, and moves the keyboard focus between elements.
TPDAUIEngineElementPage::TPDAUIEngineElementPage(const char* name) : pageName(name) {}

void TPDAUIEngineElementPage::Close(int resultCode) {
    result = uint8_t(resultCode);
    visible = 0;
    closing = 1;
    if (engine) engine->WakeTimer();
}

TPDAUIEngineElementPage* TPDAUIEngineElementPage::GetPage() {
    return parent ? parent->GetPage() : this;
}

void TPDAUIEngineElementPage::SetFocus(TPDAUIEngineElement* element, bool force) {
    if (element == focused && !force) return;
    TPDAUIEngineElement* old = focused;
    // Set before the notifications, so handlers already see the new focus. Forcing the element
    // that has it calls OnFocusIn alone.
    focused = element;
    if (old && old != element) old->OnFocusOut();
    if (element) element->OnFocusIn(0);
}
