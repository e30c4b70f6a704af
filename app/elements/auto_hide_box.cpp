// The auto-hide box (see auto_hide_box.h).
#include "app/elements/auto_hide_box.h"

TPDAUIEngineElementAutoHideBox::TPDAUIEngineElementAutoHideBox() {
    typeName = "autohidebox";
    visible = 0;
    timerInterval = kDefaultShowMs;
}

TPDAUIEngineElementAutoHideBox::~TPDAUIEngineElementAutoHideBox() = default;

void TPDAUIEngineElementAutoHideBox::RequestRelayout() {
    // Twice, as the content may change its preferred sizes after the first pass (wrapped labels).
    SetBounds(left, top, width, height);
    SetBounds(left, top, width, height);
}

void TPDAUIEngineElementAutoHideBox::OnTimer(uint32_t, uint32_t) {
    StopTimer();
    visible = 0;
    RequestRepaint();
}
