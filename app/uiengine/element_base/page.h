// TPDAUIEngineElementPage: the root box of one screen. The engine keeps pages on its stack (without owning
// them), shows them, closes them when they ask, sends them commands and asks whether they animate or need
// OpenGL. A page lays itself out on the whole screen or centred on it, keeps the page-wide element
// references (focus, hover, pointer target), the open popups and the running element timers, closes itself
// with a result and knows when the skin, theme, orientation, language or scale changed since it was loaded.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/input/page_animations.h"
#include "app/uiengine/skin/resource_cache.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/dib.h"
#include "graphics/screen_types.h"

class TDibIG;
class TPDAUIEngineScrollBarBase;

// Values of the attribute "transition".
enum PageTransition : int32_t {
    kTransitionNone = 0,
    kTransitionSlide = 1, // "rtl"
    kTransitionFade = 2,  // "fadein"
};

// How ShowPage treats a new page when a page of the same kind is on the stack (with closeSame).
enum PageInstanceRule : int32_t {
    kInstanceMany = 0,            // any number of pages of the kind
    kInstanceCloseOld = 1,        // the old page closes
    kInstanceCloseSameObject = 2, // the old page closes when it shows the same object
    kInstanceKeepSameObject = 3,  // the old page stays when it shows the same object; the new one is not shown
};

// The single-instance key of a page: its kind (0: none), the rule for its kind and the object it shows.
struct TPageInstanceKey {
    int32_t kind = 0;
    int32_t rule = kInstanceMany;
    const void* object = nullptr;
};

class TPDAUIEngineElementPage : public TPDAUIEngineElementBox {
public:
    explicit TPDAUIEngineElementPage(const char* pageName = nullptr);
    ~TPDAUIEngineElementPage() override;

    // Resets the page's references and state, takes the skin's state as the state at load, then loads the
    // box from the node and tells the engine the page was loaded.
    // From a compiled page's stream, the page record follows the box's (LoadRecord).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The box record and children, then avoidChangeFocus, avoidPreviousPageBackgroundEffect,
    // focusToFirstVisibleElementOnLoad (bools), the transition (int) and the end byte "_".
    bool SaveRecord(TFicheroZVK& file) override;
    // An end byte other than "_" is shown ("Open page") and the page stays as read; bytes after it are
    // never read.
    bool LoadRecord(TFicheroZVK& file) override;
    // Lays the page out first when asked to; paints it while visible and not closing; keeps where it went.
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // An ordinary release on an enabled page with an onCommand raises it; else the element's release.
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    // The page passes a command of its own to its own OnCommand (not to a parent) and answers its result.
    int RaiseCommand(const char* commandName, int x, int y, bool sound, int fromPress) override;
    // The page's Unload.
    void Detach() override;
    // Only asks for a layout before the next paint.
    void RequestRelayout() override { relayoutRequested = 1; }
    int64_t MemoryUsed() const override;

    // Loads the page by name: its compiled page ("name.qpage", in landscape "nameLandscape.qpage" first,
    // from the skin and then the default skin) when there is one, else its description ("name.xml", the
    // landscape variant first) with its user controls grafted in. A compiled page that cannot be read is
    // logged ("Error opening page ") and the description loads instead. A page whose description cannot be
    // read or parsed shows and logs the reason, stays empty and closes; when it is the bottom page the
    // engine quits in order. False then. While skins compile, compiled pages are not consulted.
    virtual bool LoadPage(TPDAUIEngine* engine, TPDAUIEngineElement* parent, const char* name);
    // Reads the page from its compiled page, open at its start; on failure the page is as before and
    // reason says why.
    bool LoadCompiledPage(TFicheroZVK& file, TPDAUIEngineElement* parent, DString& reason);
    // Stores the result, hides the page and marks it closing; the engine removes it at its next tick, so a
    // page may close from inside its own handlers.
    void Close(int resultCode);
    // The page's single-instance key; the application's page classes give their kinds.
    virtual TPageInstanceKey GetInstanceKey() { return {}; }
    // Rebuilds the page (or only records the orientation when keepOnReorientation is set).
    virtual void Reload();
    // Rebuilds the page before its next paint.
    virtual void RequestRebuild();
    // Called after the focus changed.
    virtual void OnFocusChanged(TPDAUIEngineElement*) {}
    // The program's notice that the map view the page shows changed (a live position moved it): the page
    // redraws what shows the view. UI thread.
    virtual void OnViewChanged() {}
    // Whether the page needs OpenGL drawing: above 0 yes, below 0 no, 0 no opinion.
    virtual int RequiresOpenGL() { return 0; }
    // True while the page animates (the message loop then paints without waiting): an animation runs or
    // the page says so.
    virtual bool IsAnimating() { return animations.Count() > 0 || animating != 0; }
    // A page of class "popup".
    virtual bool IsPopup() { return className == "popup"; }
    // Pages that show the map take the full-CPU mode; others ignore it.
    virtual void SetCPU100Mode(bool) {}
    // Places the page on the screen (centred under a maximum size, shrunk by its margins) and lays it out.
    virtual void Relayout();
    // Releases the page's element tree and resets its focus before it leaves the stack or is rebuilt.
    virtual void Unload();
    // A page inside another page's element answers the page that holds it; else itself.
    TPDAUIEngineElementPage* GetPage() override;
    // ---- Focus, keys and popups (page_focus.cpp). An inner page hands all of them to its outer page.
    // Gives the keyboard focus to element (none for no focus): the old focus is told it left, the new one
    // that it came and is scrolled into view. Nothing while the page closes, or without force while
    // avoidChangeFocus is set; an element already focused is left alone without force. An element that is
    // not in the page leaves the page without focus.
    virtual void SetFocus(TPDAUIEngineElement* element, bool force);
    // Move the focus among the visible, enabled elements in tree order, wrapping around and trying each
    // once; a focusable scroll bar of a VerticalScroll box stands in for its box. Up and Down move by rows
    // inside a Table box and leave it at its first and last row. They move the focus also while
    // avoidChangeFocus is set (Tab does; the arrows are held back by OnKeyDown). False (and nothing
    // changed) when no element can take the focus.
    bool FocusNext();
    bool FocusPrevious();
    bool FocusUp();
    bool FocusDown();
    // Arrows move the focus unless avoidChangeFocus is set; Tab moves it forward (backward with Shift held)
    // in any case. Other keys go to the box.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    // Escape sends the page "cancel" and is handled as the page's command says.
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    // Shows element above the page (the last opened on top) and gives it, or its first focusable element,
    // the focus; the element that had the focus is remembered in the popup's tagValue.
    void OpenPopup(TPDAUIEngineElement* element);
    // Takes the popup off, gives the focus back to the element that had it when the popup opened and sends
    // the page the popup's hide command (GetHideCommand) with the popup as sender.
    void ClosePopup(TPDAUIEngineElement* element);
    // Enables the up and down buttons of a scrolled list by the bar's position; once neither button is
    // pressed any more the bar hears "scroll" once. Nothing without an up button or a bar.
    void UpdateScrollButtons(TPDAUIEngineElement* up, TPDAUIEngineElement* down, TPDAUIEngineScrollBarBase* bar);

    // A "popup" or "popupMaximized" page takes the height of its content, at most 85% of the screen, and
    // answers whether the content fits; other pages answer true.
    bool FitPopupHeight();
    // True when the skin, theme, orientation, scale (by more than 0.5) or, for the top page, the language
    // changed since the page was loaded. A closing page is never out of date.
    bool IsOutOfDate();
    // This page, or the page holding it, is the top of the engine's stack.
    bool IsTopPage();
    // Keep the pointer target and the hovered element by name across a rebuild.
    void SaveElementState(DString& mouseTargetName, DString& hoveredName);
    void RestoreElementState(const DString& mouseTargetName, const DString& hoveredName);
    // Keep the focused element by name across a rebuild (restored without focus events).
    void SaveFocus();
    void RestoreFocus();

    DString skinNameAtLoad;
    uint8_t landscapeAtLoad = 0;
    int32_t languageAtLoad = 0;
    float scaleAtLoad = 1.0f;
    DString themeAtLoad;
    DString fileName; // the page file that was loaded
    // The page's own skin bitmaps (its elements' images and backgrounds), emptied when it unloads.
    TPDAUIEngineResourceCache resources;
    // The page's element references, cleared when their element leaves the page; not owned.
    TPDAUIEngineElement* repaintElement = nullptr;
    TPDAUIEngineElement* mouseTarget = nullptr;
    TPDAUIEngineElement* hovered = nullptr; // the element under the pointer
    TPDAUIEngineElement* keyTarget = nullptr;
    TPDAUIEngineElement* focused = nullptr; // the element with the keyboard focus
    TPDAUIEngineElement* textInputElement = nullptr;
    TPDAUIEngineElement* lastTextBox = nullptr;   // the text box that last lost the focus
    TPDAUIEngineElement* focusReceiver = nullptr; // while SetFocus tells the old element: the one to get it
    uint8_t editing = 0;                          // a text box of the page is being edited
    DString savedFocusName;
    VectorP<TPDAUIEngineElement> popups{5, 5, false}; // the open popup elements, oldest first; not owned
    VectorS<int32_t> timerElements{5, 5};             // unique numbers of the elements whose timer runs
    uint8_t shown = 0;                                // shown by the engine (after its "load" command)
    uint8_t result = 0;                               // the code the page closed with
    uint8_t closing = 0;                              // asked to close; the engine's tick removes it
    uint8_t rebuildRequested = 0;                     // rebuilt before its next paint
    uint8_t fullScreen = 1;                           // covers the whole screen
    uint8_t shownModally = 0;                         // shown by ShowModal: its caller deletes it
    uint8_t avoidChangeFocus = 0;
    uint8_t avoidPreviousPageBackgroundEffect = 0; // the page below is not dimmed under this one
    int32_t lastPaintTime = 0;
    TRectIG screenRect{0, 0, 0, 0}; // where the page was last painted
    // Sent to the page below when this page closes, with the result, when it has a name.
    TPDAUIEngineCommand closeCommand;
    DString pageName; // lower case
    // The application's class name of the page when it was made by name (type tests go by it); else empty.
    std::string pageClass;
    uint8_t inInput = 0;       // handling a pointer event: cannot be closed now
    uint8_t forcePortrait = 0; // the page file is looked up as in portrait
    uint8_t forceLandscape = 0;
    TPDAUIEnginePageAnimationsManager animations{this};
    uint8_t animating = 0; // counts as animating
    uint8_t focusToFirstVisibleElementOnLoad = 0;
    uint8_t keepOnReorientation = 0; // a rebuild only records the new orientation
    uint8_t keep = 0;                // not deleted when it leaves the stack
    uint32_t loadTime = 0;           // tick count at construction and at load
    uint8_t relayoutRequested = 0;   // laid out before the next paint
    uint8_t backgroundCache = 0;
    uint8_t scrollCommandSent = 0;
    int32_t transition = kTransitionNone;
    // While a transition runs, the engine paints the page as this bitmap (the engine's, not owned) with
    // transitionAlpha, from transitionSource to transitionDestination on the screen.
    TDibIG* transitionSnapshot = nullptr;
    int32_t transitionAlpha = 255;
    TRectIG transitionSource{0, 0, 0, 0};
    TRectIG transitionDestination{0, 0, 0, 0};
    uint8_t anythingScrolling = 0; // some element of the page scrolls
};

// Reads and parses one page or user-control description through the skin layers; false with the reason in
// error (unreadable, empty, not XML, or cut before its root element ends). fileName becomes the name of the
// file that opened (a landscape variant, in landscape mode); the parser writes into text.
bool ReadPageDescription(TPDAUIEngineResourceCache& resources, DString& fileName, std::string& text,
                         TPDAUIEngineXml& root, std::string& error);
