/*
 * Connects the tag names of UI elements with the classes that implement them. One template
 * supplies a creating function for each class, and a single call hands the factory all the pairs
 * of tag and function. No element is built during that call; each function makes a new one
 * whenever it is run. The long include list is needed because the template has to see each class
 * in full to construct it.
 */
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

// Gives every class a plain function of the same signature, which is what the table below stores.
// Failed allocation yields null instead of an exception, so callers have to test the result, and
// they receive a raw pointer to an object that nothing here keeps. The class needs a default
// constructor: TUserControlCompass, which takes its host, could not be made this way.
template <class Element> TPDAUIEngineElement* Make() {
    return new (std::nothrow) Element;
}

} // namespace

// Has to run before elements are requested by these tags. A new element type needs its include
// above and a line here.
void RegisterElementMakers() {
    RegistraCreadorElementoUI("vscrollbar", &Make<TPDAUIEngineElementVScrollBar>);
    RegistraCreadorElementoUI("label", &Make<TPDAUIEngineElementLabel>);
    RegistraCreadorElementoUI("anchor", &Make<TPDAUIEngineElementAnchor>);
    RegistraCreadorElementoUI("button", &Make<TPDAUIEngineElementButton>);
    RegistraCreadorElementoUI("checkbox", &Make<TPDAUIEngineElementCheckBox>);
    RegistraCreadorElementoUI("autofitlabel", &Make<TPDAUIEngineElementAutoFitLabel>);
    RegistraCreadorElementoUI("canvas", &Make<TPDAUIEngineElementCanvas>);
    RegistraCreadorElementoUI("autohidebox", &Make<TPDAUIEngineElementAutoHideBox>);
    RegistraCreadorElementoUI("iframe", &Make<TPDAUIEngineElementIFrame>);
    RegistraCreadorElementoUI("imagebox", &Make<TPDAUIEngineElementImageBox>);
    RegistraCreadorElementoUI("imagelist", &Make<TPDAUIEngineElementImageList>);
    RegistraCreadorElementoUI("imageanimatedbox", &Make<TPDAUIEngineElementImageAnimatedBox>);
    // The compiler checks the class but not the tag, so a changed spelling still builds and the
    // old name is simply no longer registered.
    RegistraCreadorElementoUI("imagezoomeablebox", &Make<TPDAUIEngineElementImageZoomeableBox>);
    RegistraCreadorElementoUI("listbox", &Make<TPDAUIEngineElementListBox>);
    RegistraCreadorElementoUI("combobox", &Make<TPDAUIEngineElementComboBox>);
    RegistraCreadorElementoUI("keyboardbox", &Make<TPDAUIEngineElementKeyboardBox>);
    RegistraCreadorElementoUI("menu", &Make<TPDAUIEngineElementMenu>);
    RegistraCreadorElementoUI("menuitem", &Make<TPDAUIEngineElementMenuItem>);
    RegistraCreadorElementoUI("toolbar", &Make<TPDAUIEngineElementToolBar>);
    RegistraCreadorElementoUI("separator", &Make<TPDAUIEngineElementSeparator>);
    RegistraCreadorElementoUI("textbox", &Make<TPDAUIEngineElementTextBox>);
    RegistraCreadorElementoUI("progressbar", &Make<TPDAUIEngineElementProgressBar>);
    RegistraCreadorElementoUI("radiobutton", &Make<TPDAUIEngineElementRadioButton>);
    RegistraCreadorElementoUI("trackbar", &Make<TPDAUIEngineElementTrackBar>);
    RegistraCreadorElementoUI("sliderlabel", &Make<TPDAUIEngineElementSliderLabel>);
    RegistraCreadorElementoUI("splitter", &Make<TPDAUIEngineElementSplitter>);
    RegistraCreadorElementoUI("tabbox", &Make<TPDAUIEngineElementTabBox>);
    // The parts of a tab box are registered one by one under tags of their own, so each can be
    // created separately from its container.
    RegistraCreadorElementoUI("tabboxbuttons", &Make<TPDAUIEngineElementTabBoxButtons>);
    RegistraCreadorElementoUI("tabboxbutton", &Make<TPDAUIEngineElementTabBoxButton>);
    RegistraCreadorElementoUI("tabboxpages", &Make<TPDAUIEngineElementTabBoxPages>);
    RegistraCreadorElementoUI("tabboxpage", &Make<TPDAUIEngineElementTabBoxPage>);
    RegistraCreadorElementoUI("repeater", &Make<TPDAUIEngineElementRepeater>);
    RegistraCreadorElementoUI("repeateritem", &Make<TPDAUIEngineElementRepeaterItem>);
    RegistraCreadorElementoUI("sliderbox", &Make<TPDAUIEngineElementSliderBox>);
}
