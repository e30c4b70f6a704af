#include "app/elements/elements_registration.h"

#include <new>

#include "app/elements/auto_fit_label.h"
#include "app/elements/auto_hide_box.h"
#include "app/elements/button.h"
#include "app/elements/canvas.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/image_box.h"
#include "app/elements/inline_frame.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/label.h"
#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/elements/separator.h"
#include "app/elements/toolbar.h"
#include "app/elements/progress_bar.h"
#include "app/elements/radio_button.h"
#include "app/elements/repeater.h"
#include "app/elements/slider_label.h"
#include "app/elements/splitter.h"
#include "app/elements/tab_box.h"
#include "app/elements/track_bar.h"
#include "app/elements/text_box.h"
#include "app/elements/vscrollbar.h"
#include "app/elements/zoomable_image_box.h"
#include "app/elements/slider_box.h"
#include "app/uiengine/core/element_factory.h"

namespace {

template <class Element> TPDAUIEngineElement* Make() {
    return new (std::nothrow) Element;
}

} // namespace

void RegisterElementMakers() {
    RegisterElementMaker("vscrollbar", &Make<TPDAUIEngineElementVScrollBar>);
    RegisterElementMaker("label", &Make<TPDAUIEngineElementLabel>);
    RegisterElementMaker("anchor", &Make<TPDAUIEngineElementAnchor>);
    RegisterElementMaker("button", &Make<TPDAUIEngineElementButton>);
    RegisterElementMaker("checkbox", &Make<TPDAUIEngineElementCheckBox>);
    RegisterElementMaker("autofitlabel", &Make<TPDAUIEngineElementAutoFitLabel>);
    RegisterElementMaker("canvas", &Make<TPDAUIEngineElementCanvas>);
    RegisterElementMaker("autohidebox", &Make<TPDAUIEngineElementAutoHideBox>);
    RegisterElementMaker("iframe", &Make<TPDAUIEngineElementIFrame>);
    RegisterElementMaker("imagebox", &Make<TPDAUIEngineElementImageBox>);
    RegisterElementMaker("imagelist", &Make<TPDAUIEngineElementImageList>);
    RegisterElementMaker("imageanimatedbox", &Make<TPDAUIEngineElementImageAnimatedBox>);
    RegisterElementMaker("imagezoomeablebox", &Make<TPDAUIEngineElementImageZoomeableBox>);
    RegisterElementMaker("listbox", &Make<TPDAUIEngineElementListBox>);
    RegisterElementMaker("combobox", &Make<TPDAUIEngineElementComboBox>);
    RegisterElementMaker("keyboardbox", &Make<TPDAUIEngineElementKeyboardBox>);
    RegisterElementMaker("menu", &Make<TPDAUIEngineElementMenu>);
    RegisterElementMaker("menuitem", &Make<TPDAUIEngineElementMenuItem>);
    RegisterElementMaker("toolbar", &Make<TPDAUIEngineElementToolBar>);
    RegisterElementMaker("separator", &Make<TPDAUIEngineElementSeparator>);
    RegisterElementMaker("textbox", &Make<TPDAUIEngineElementTextBox>);
    RegisterElementMaker("progressbar", &Make<TPDAUIEngineElementProgressBar>);
    RegisterElementMaker("radiobutton", &Make<TPDAUIEngineElementRadioButton>);
    RegisterElementMaker("trackbar", &Make<TPDAUIEngineElementTrackBar>);
    RegisterElementMaker("sliderlabel", &Make<TPDAUIEngineElementSliderLabel>);
    RegisterElementMaker("splitter", &Make<TPDAUIEngineElementSplitter>);
    RegisterElementMaker("tabbox", &Make<TPDAUIEngineElementTabBox>);
    RegisterElementMaker("tabboxbuttons", &Make<TPDAUIEngineElementTabBoxButtons>);
    RegisterElementMaker("tabboxbutton", &Make<TPDAUIEngineElementTabBoxButton>);
    RegisterElementMaker("tabboxpages", &Make<TPDAUIEngineElementTabBoxPages>);
    RegisterElementMaker("tabboxpage", &Make<TPDAUIEngineElementTabBoxPage>);
    RegisterElementMaker("repeater", &Make<TPDAUIEngineElementRepeater>);
    RegisterElementMaker("repeateritem", &Make<TPDAUIEngineElementRepeaterItem>);
    RegisterElementMaker("sliderbox", &Make<TPDAUIEngineElementSliderBox>);
}
