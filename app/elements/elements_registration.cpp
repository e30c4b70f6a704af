#include "app/elements/elements_registration.h"

#include <new>

#include "app/elements/vscrollbar.h"
#include "app/uiengine/core/element_factory.h"

namespace {

TPDAUIEngineElement* MakeScrollBar() {
    return new (std::nothrow) TPDAUIEngineElementVScrollBar;
}

} // namespace

void RegisterElementMakers() {
    RegisterElementMaker("vscrollbar", &MakeScrollBar);
}
