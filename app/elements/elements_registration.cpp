#include "app/elements/elements_registration.h"

#include <new>

#include "app/elements/auto_fit_label.h"
#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/elements/label.h"
#include "app/elements/vscrollbar.h"
#include "app/uiengine/core/element_factory.h"

namespace {

TPDAUIEngineElement* MakeScrollBar() {
    return new (std::nothrow) TPDAUIEngineElementVScrollBar;
}

template <class T> TPDAUIEngineElement* Make() {
    return new (std::nothrow) T;
}

} // namespace

void RegisterElementMakers() {
    RegisterElementMaker("vscrollbar", &MakeScrollBar);
    RegisterElementMaker("label", &Make<TPDAUIEngineElementLabel>);
    RegisterElementMaker("anchor", &Make<TPDAUIEngineElementAnchor>);
    RegisterElementMaker("button", &Make<TPDAUIEngineElementButton>);
    RegisterElementMaker("checkbox", &Make<TPDAUIEngineElementCheckBox>);
    RegisterElementMaker("autofitlabel", &Make<TPDAUIEngineElementAutoFitLabel>);
}
