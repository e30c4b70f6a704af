// TPDAUIEngineElement: the base of every element of a page (widgets, boxes, pages, user controls). This is
// its core: the engine, page and parent it belongs to, its id and unique number, visibility, font, and the
// virtual entries the engine calls (load, paint, commands). Attributes, layout, events and styles are
// added by the element model. An element is owned by its parent box (a page by whoever showed it) and
// used on the UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/text/font_descriptor.h"
#include "base/dstring.h"

class IDC;
class TPDAUIEngine;
class TPDAUIEngineCommand;
class TPDAUIEngineElementPage;

class TPDAUIEngineElement {
public:
    TPDAUIEngineElement() = default;
    TPDAUIEngineElement(const TPDAUIEngineElement&) = delete;
    TPDAUIEngineElement& operator=(const TPDAUIEngineElement&) = delete;
    virtual ~TPDAUIEngineElement() = default;

    // Takes its place (engine, page, parent) and the next unique number: the engine's element counter
    // goes up by one and the number is the new count plus 1000.
    virtual bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent);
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
    // Bytes the element holds.
    virtual int64_t MemoryUsed() const { return int64_t(sizeof *this); }

    TPDAUIEngine* engine = nullptr;
    TPDAUIEngineElementPage* page = nullptr; // the page the element was loaded into
    TPDAUIEngineElement* parent = nullptr;
    DString id;
    int32_t uniqueNumber = 0;
    uint8_t visible = 1;
    TPDAUIEngineFontDescriptor font;
};
