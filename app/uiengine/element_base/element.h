// TPDAUIEngineElement: the base of every element of a page (widgets, boxes, pages, user controls). It holds
// what all elements share: identity, geometry as size triples (pixels, the number as written, its unit),
// limits, flex and spans, alignment, margin and padding, one border, background and foreground colour per
// visual state, a font, an image, a label, command names, a timer interval, a keyboard shortcut and the
// behaviour flags. Attributes are set and read by name (element.cpp, element_attributes.cpp); the state an
// element shows is chosen when it paints its background (element_paint.cpp).
//
// Element classes construct the base, set typeName, handle their own attribute names in SetAttribute and
// GetAttribute and pass the rest to the base. An element is owned by its parent box (a page by whoever
// showed it) and used on the UI thread only.
//
// Compiled pages (".qpage", element_record.cpp): every element is stored as the element record (a marker
// "*", its typeName, then its state field by field) followed by the record of its own class. Save writes
// both; Load with a stream reads the element record (the container has read the marker and the typeName
// to make the element), completes the element as a load from XML does, then reads the class's record
// through LoadRecord. A class with state of its own (every widget of app/elements) overrides the pair
// SaveRecord / LoadRecord: SaveRecord calls its base class's first and then writes its own fields;
// LoadRecord calls its base's first and reads them back in the same order, answering false when the
// stream failed (RecordReadFailed, record_stream.h). Boxes write their box record and children there,
// pages and user controls theirs after the box's; the scroll bar writes its settings record.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/background.h"
#include "app/uiengine/element_base/border.h"
#include "app/uiengine/element_base/margins.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/text/font_descriptor.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;
class TDibIG;
class TFicheroZVK;
class TPDAUIEngine;
class TPDAUIEngineCommand;
class TPDAUIEngineElementPage;
class TPDAUIEngineResourceCache;
class TPDAUIEngineXml;

// Box layout alignment of a child ("align") and of a box's children ("pack").
enum Alignment : int32_t {
    kAlignStart = 0,
    kAlignCenter = 1,
    kAlignEnd = 2,
    kAlignStretch = 3,
    kAlignAuto = 4,
    kAlignAutoInvert = 5,
};

// The five visual states, in the order of the per-state arrays.
enum ElementState : int {
    kStateNormal = 0,
    kStatePressed = 1,
    kStateDisabled = 2,
    kStateFocus = 3,
    kStateHover = 4,
    kStateCount = 5,
};

class TPDAUIEngineElement {
public:
    // One preferred size a widget remembers: (available width, -1, height) or (-1, available height, width).
    struct cacheData {
        int32_t width = 0;
        int32_t height = 0;
        int32_t result = 0;
    };
    // Makes an element of a tag name for Clone; filled by the element factory.
    using TElementFactory = TPDAUIEngineElement* (*)(TPDAUIEngine* engine, const char* typeName);

    TPDAUIEngineElement();
    TPDAUIEngineElement(const TPDAUIEngineElement&) = delete;
    TPDAUIEngineElement& operator=(const TPDAUIEngineElement&) = delete;
    // A running timer is stopped (element_events.cpp).
    virtual ~TPDAUIEngineElement();

    // Takes its place (engine, page, parent) and the next unique number (the engine's element counter goes
    // up by one; the number is the new count plus 1000), then every attribute of the node in document
    // order (or, from a compiled page's stream, the element record after its typeName), the font, the
    // rescale exceptions, the image bitmap and the theme's colours; then, from a stream, the class's own
    // record (LoadRecord). False when the stream's record was cut, damaged or named an unknown element.
    virtual bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
                      const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr);
    // Writes the element's compiled record from its marker on, then the class's own record (SaveRecord);
    // sizes without unit and border widths divided by the skin scale. An element is saved as loaded, before
    // it is laid out (laying out replaces the pixel values of sizes given in units).
    virtual bool Save(TFicheroZVK& file);
    // The record of the element's class, after the element record; the base has none. See the top of file.
    virtual bool SaveRecord(TFicheroZVK&) { return true; }
    virtual bool LoadRecord(TFicheroZVK&) { return true; }
    // The element record's fields from the id on (the container has read the marker and the typeName), with
    // the backgrounds' bitmaps looked up; false when the stream failed.
    bool ReadElementRecord(TFicheroZVK& file);
    // Height wanted for an available width (and width for a height): a size given in a unit converted,
    // else the paddings and twice the border width within the limits.
    virtual int GetPreferredHeight(int availableWidth);
    virtual int GetPreferredWidth(int availableHeight);
    // Places the element (coordinates in the parent); a negative size makes both sides 0; sizes given in
    // units are converted instead of taking w or h.
    virtual void SetBounds(int x, int y, int w, int h);
    // Paints the element with its top-left corner at (x, y) of the drawing context.
    virtual void Paint(IDC&, int, int) {}
    // A command raised in or sent to the element. The base passes it to the parent; without a parent it is
    // not handled (handled cleared).
    virtual void OnCommand(TPDAUIEngineCommand& command);
    // The outermost page that holds the element (for a page shown inside another page's element, that
    // page); none before the element is loaded.
    virtual TPDAUIEngineElementPage* GetPage();
    // The element with that unique number: this element or, in a box, one inside it; none.
    virtual TPDAUIEngineElement* FindByNumber(int32_t number) { return number == uniqueNumber ? this : nullptr; }

    // ---- Hit tests, searches and events (element_events.cpp). Coordinates of events are the element's
    // own; an event the element does not use goes to its parent shifted by left and top ("forwarded").
    // The element that takes the pointer at (x, y) of the parent's coordinates: itself when the point is
    // inside and it is clickable; boxes look at their children first.
    virtual TPDAUIEngineElement* HitTest(int x, int y);
    virtual TPDAUIEngineElement* FindByClass(const char* classText);
    virtual TPDAUIEngineElement* FindByTag(const char* tag);
    // The neighbours in the parent box; none at the ends or when the parent is not a box.
    virtual TPDAUIEngineElement* GetNextSibling();
    virtual TPDAUIEngineElement* GetPreviousSibling();
    // Boxes append their subtree (onlyActive: visible and enabled ones only); the list must not own.
    virtual void CollectDescendants(VectorP<TPDAUIEngineElement>&, bool) {}
    // This element, then its ancestors up to the root; the list must not own.
    virtual void CollectAncestors(VectorP<TPDAUIEngineElement>& out);
    // The element's rectangle on the screen (open popups are placed in screen coordinates) and the one it
    // is painted in (scrolling boxes shift both).
    virtual TRectIG GetScreenRect();
    virtual TRectIG GetPaintRect();
    virtual void OnMouseEnter(int x, int y, int c);
    // Button 0 is the ordinary press; d and e are the engine's and only passed on. Answers 0 when used.
    virtual int OnMouseDown(int x, int y, int button, int d, int e);
    // Answers non-zero when the move was consumed.
    virtual int OnMouseMove(int x, int y, int button, int d, int e);
    virtual int OnMouseWheel(int x, int y, int amount);
    virtual void OnMouseUp(int x, int y, int button, bool& handled);
    virtual void OnMouseLeave(int x, int y, int c);
    virtual int OnDoubleClick(int x, int y, int button);
    // A press held still past the engine's long-press time.
    virtual void OnContextMenu(int x, int y, bool& handled);
    // Keys: handled tells the key was used, suppressed that its key-up must not act again.
    virtual void OnKeyDown(int key, bool& handled, bool& suppressed);
    virtual void OnKeyChar(int key, bool& handled, bool& suppressed);
    virtual void OnKeyUp(int key, bool& handled, bool& suppressed);
    // Pressed and raises onCommand, as a tap would (keyboard navigation).
    virtual void Activate();
    virtual void Deactivate() { pressed = 0; }
    virtual void OnFocusIn(int x);
    virtual void OnFocusOut();
    virtual int OnInputEvent(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);
    // Text or files dropped on the element (queryOnly: only whether it would take them). The base passes
    // it to the parent shifted by its position; false without one.
    virtual bool OnDrop(int x, int y, const char* files, const char* text, bool queryOnly);
    // Whether an open text-input request stays open while this element takes the focus: its own
    // keepsVirtualKeyboard when set (0 no, 1 yes), else its parent's answer, else no.
    virtual bool KeepsVirtualKeyboard();
    // Every timerInterval ms while the timer runs, with the interval and the engine's time.
    virtual void OnTimer(uint32_t, uint32_t) {}
    // The element leaves its page: popups, timer and the page's references to it are cleared.
    virtual void Detach();
    // Closes every popup of the element's outermost page, the last opened first (page_focus.cpp).
    virtual void CloseAllPopups();
    // The command the page receives, with this element as sender, when it closes this element as a popup;
    // empty for none (menus answer their onHideCommand).
    virtual DString GetHideCommand() { return DString(); }
    // Raises a command to the parents (without parent it stops here and answers 1); answers the result
    // byte the receivers left. fromPress marks a command raised while pressed.
    virtual int RaiseCommand(const char* commandName, int x, int y, bool sound, int fromPress);
    // Queues "PDAUIEngineElement:<unique number>:<name>" for this element through the engine (any thread
    // may reach the queue; the element itself is found again by number on the UI thread).
    virtual void PostCommand(const char* commandName, int x, int y, TPDAUIEngineElement* value);
    // Lays the element out again in place (boxes relay their children).
    virtual void RequestRelayout() { SetBounds(left, top, width, height); }
    // Scrolls the nearest scrolling box above so that the element is in view.
    virtual void EnsureVisible(int x, int flag);
    virtual void TranslateLabel();
    // Takes the stock font of the font descriptor's face, size and weight; nothing without an engine.
    virtual void GetFont();
    // Visible, and the current card of a card box, up to the root.
    virtual bool IsShownInTree();
    virtual bool IsSelectable() { return true; }
    virtual bool IsNotButton() { return typeName != "button"; }
    virtual bool IsScrolling() { return scrolling != 0; }
    // Asks the engine to repaint the element.
    void RequestRepaint();
    void StartTimer();
    void StopTimer();
    // Sets the scrolling flag and refreshes the page's record of whether anything on it scrolls.
    void SetScrolling(bool on);
    bool IsShownAsPopup();
    // Bytes the element holds.
    virtual int64_t MemoryUsed() const { return int64_t(sizeof *this); }

    // ---- Attributes by name (element_attributes.cpp). Flags are true only for the exact text "true".
    // Unknown names are ignored; a name containing "font" goes to the font without its first four letters.
    virtual void SetAttribute(const char* name, const char* value);
    virtual void SetAttributeInt(const char* name, int value);
    // The value as text; empty for unknown names and for borders, backgrounds and the shortcut.
    virtual DString GetAttribute(const char* name);
    // A size text into its triple: pixels (the number times the skin scale without unit, the number with
    // one), the number as written and the unit.
    virtual void ParseSize(int32_t& pixels, int32_t& written, int32_t& unit, const char* text);
    // The text of a size, through the engine (the skin settings without one).
    virtual DString FormatSize(int value, int unit);
    // Copies the styled state of other (not its identity in the tree, timers or states); tagValue becomes 0.
    virtual void CopyFrom(const TPDAUIEngineElement& other);
    // An empty id becomes "uniqueId" and the unique number.
    virtual void EnsureId();
    // The element's name, else the nearest ancestor's, else empty.
    virtual DString GetInheritedName();
    // The first input mode other than -1 up the parents; 0 at the root.
    virtual int GetInheritedMode();
    // Current sizes: the pixel value, or the written value converted when it has a unit.
    virtual int GetWidth();
    virtual int GetHeight();
    // Converts every padding, limit, margin and the font size from its written value and unit.
    virtual void RecomputeMarginsPaddings();
    virtual void ClearSizeCache() { sizeCache.Vacia(); }

    // A new element of the same typeName made by the factory, with this one's attributes; it has no parent
    // and no unique number until it is loaded. None without a factory or when it knows no such tag.
    TPDAUIEngineElement* Clone();
    static void SetElementFactory(TElementFactory factory) { elementFactory = factory; }

    // Pixels of a size for this element: its own, its parent's (the screen's without parent) and the
    // screen's sizes are the references of the percent units.
    int ConvertSize(int value, int unit);
    // Those reference sizes.
    TSizeReference SizeReference() const;

    // ---- State and painting (element_paint.cpp)
    bool IsFocused();
    bool IsHovered();
    bool IsHoveredShown();
    bool IsPressedShown();
    bool IsEnabledShown();
    bool IsPressedOutsideShown();
    // Chooses the visual state, paints its background inside its border and the border over rect, and gives
    // the state's text colour. With focusableOnly an element that cannot take focus shows no pressed, focus
    // or hover state.
    void PaintBackground(IDC& dc, const TRectIG& rect, TColorIG* foregroundOut, bool focusableOnly);
    // The state PaintBackground shows.
    int ChooseState(bool focusableOnly);
    // Where background bitmaps are looked up: its page's cache while the element has one; none else.
    TPDAUIEngineResourceCache* ResourceContext() const;

    TPDAUIEngine* engine = nullptr;
    TPDAUIEngineElementPage* page = nullptr; // the page the element was loaded into
    TPDAUIEngineElement* parent = nullptr;
    TPDAUIEngineElement* focusNotifyElement = nullptr; // told when this element gains or loses focus
    DString typeName;                                  // tag name, set by each element class
    DString id;
    DString name; // second identifier pages give to elements they make
    int32_t uniqueNumber = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t leftWritten = 0, topWritten = 0, widthWritten = 0, heightWritten = 0;
    int32_t leftUnit = 0, topUnit = 0, widthUnit = 0, heightUnit = 0;
    int32_t minimumHeight = 0, minimumWidth = 0, maximumHeight, maximumWidth;
    int32_t minimumHeightWritten = 0, minimumWidthWritten = 0, maximumHeightWritten, maximumWidthWritten;
    int32_t minimumHeightUnit = 0, minimumWidthUnit = 0, maximumHeightUnit = 0, maximumWidthUnit = 0;
    TPDAUIEngineBorder border[kStateCount];
    TPDAUIEnginePadding padding;
    TPDAUIEngineMargin margin;
    TColorIG foreground[kStateCount];
    TPDAUIEngineBackground background[kStateCount];
    int32_t pack = kAlignStart;
    int32_t align = kAlignStart;
    TPDAUIEngineFontDescriptor font;
    TPDAUIEngineShortcut shortcut;
    uint8_t visible = 1;
    uint8_t enabled = 1;
    int32_t flex = 0;
    int32_t colspan = 1;
    int32_t rowspan = 1;
    TDibIG* imageBitmap = nullptr; // owned by the resource cache
    DString image;
    DString label;
    DString onCommand;
    DString onCommandSound;
    DString onContextMenuCommand;
    uint8_t isFocusable = 0;
    uint8_t isClickable = 1;
    int32_t tagValue = 0;
    int32_t pressed = 0;
    int32_t pressedOutside = 0;
    uint32_t timerInterval = 0;
    uint32_t timerStartTick = 0;
    uint32_t lastTimerTick = 0;
    uint8_t timerRunning = 0;
    DString className; // attribute "class" (style-sheet class)
    uint8_t allowMouseDownAfterPopupClose = 1;
    uint8_t avoidPaddingRescale = 0;
    uint8_t avoidMarginRescale = 0;
    uint8_t catchMouseEventsAlways = 0;
    uint8_t reserved = 0;
    uint8_t inputPageOpen = 0;
    uint8_t scrolling = 0;
    float elementScale = 1.0f;
    uint8_t focusWithin = 0;
    uint8_t propagateState = 0;
    uint8_t hoverHasPreferenceOverFocused = 0;
    uint8_t ensureVisibleOnFocus = 0;
    int8_t inputMode = -1;
    int8_t keepsVirtualKeyboard = -1; // -1 unset (ask the parent), 0 no, 1 yes; set by code
    VectorS<cacheData> sizeCache{2, 2};

private:
    static TElementFactory elementFactory;
};

// True when left <= x < right and top <= y < bottom.
inline bool RectContainsPoint(const TRectIG& r, int x, int y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}
