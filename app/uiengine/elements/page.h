// TPDAUIEngineElementPage: the base of every page. The engine keeps pages on its stack (without owning
// them), shows them, closes them when they ask, sends them commands and asks whether they animate or need
// OpenGL. This is the page's core for that; loading descriptions, layout, focus and popups are added by the
// page model. UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/elements/element.h"
#include "base/dstring.h"
#include "base/vectors.h"

class TPDAUIEngineElementPage : public TPDAUIEngineElement {
public:
    explicit TPDAUIEngineElementPage(const char* pageName = nullptr);

    // Stores the result, hides the page and marks it closing; the engine removes it at its next tick, so a
    // page may close from inside its own handlers.
    void Close(int resultCode);
    // True while the page animates (the message loop then paints without waiting).
    virtual bool IsAnimating() { return false; }
    // Whether the page needs OpenGL drawing: above 0 yes, below 0 no, 0 no opinion.
    virtual int RequiresOpenGL() { return 0; }
    // Pages that show the map take the full-CPU mode; others ignore it.
    virtual void SetCPU100Mode(bool) {}
    // Releases the page's element tree and resets its state before it leaves the stack or is rebuilt.
    virtual void Unload() {}
    // A page inside another page's element answers the page that holds it; else itself.
    TPDAUIEngineElementPage* GetPage() override;
    int64_t MemoryUsed() const override { return int64_t(sizeof *this); }

    DString pageName;
    uint8_t shown = 0;            // shown by the engine (after its "load" command)
    uint8_t closing = 0;          // asked to close; the engine's tick removes it
    uint8_t result = 0;           // the code the page closed with
    uint8_t fullScreen = 1;       // covers the whole screen
    uint8_t shownModally = 0;     // shown by ShowModal: its caller deletes it
    uint8_t keep = 0;             // not deleted when it leaves the stack
    uint8_t inInput = 0;          // handling a pointer event: cannot be closed now
    uint8_t rebuildRequested = 0; // rebuilt before its next paint (a new skin or theme)
    // Sent to the page below when this page closes, with the result, when it has a name.
    TPDAUIEngineCommand closeCommand;
    // Gives the keyboard focus to element (none for no focus): the old focus is told it left, the new one
    // that it came. Without force an element already focused is left alone.
    virtual void SetFocus(TPDAUIEngineElement* element, bool force);

    TPDAUIEngineElement* hovered = nullptr; // the element under the pointer; not owned
    TPDAUIEngineElement* focused = nullptr; // the element with the keyboard focus; not owned
    // The page's other element references, cleared when their element leaves the page; not owned.
    TPDAUIEngineElement* repaintElement = nullptr;
    TPDAUIEngineElement* mouseTarget = nullptr;
    TPDAUIEngineElement* keyTarget = nullptr;
    TPDAUIEngineElement* textInputElement = nullptr;
    VectorP<TPDAUIEngineElement> popups{2, 2, false}; // the open popup elements; not owned
    VectorS<int32_t> timerElements{4, 4};             // unique numbers of the elements whose timer runs
    uint8_t anythingScrolling = 0;                    // some element of the page scrolls
};
