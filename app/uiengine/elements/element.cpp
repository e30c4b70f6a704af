// The element's core (see element.h).
#include "app/uiengine/elements/element.h"

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/elements/page.h"

// Numbers of loaded elements start above this offset.
constexpr int32_t kUniqueNumberBase = 1000;

bool TPDAUIEngineElement::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent) {
    engine = newEngine;
    page = newPage;
    parent = newParent;
    // With the counter at 0 the first element gets 1001. Loading an element again gives it a new
    // number; without an engine the number stays as it was.
    if (engine) uniqueNumber = ++engine->elementCounter + kUniqueNumberBase;
    return true;
}

void TPDAUIEngineElement::OnCommand(TPDAUIEngineCommand& command) {
    // The command climbs parent by parent until an override keeps it; only the topmost element
    // clears handled.
    if (parent) {
        parent->OnCommand(command);
    } else {
        command.handled = 0;
    }
}

TPDAUIEngineElementPage* TPDAUIEngineElement::GetPage() {
    return page ? page->GetPage() : nullptr;
}
