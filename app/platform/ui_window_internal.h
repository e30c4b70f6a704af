// The program window's own state, shared by ui_window.cpp (queue, timers, placement) and ui_events.cpp
// (SDL events into window messages). Not for use outside app/platform.
#pragma once

#include <cstdint>
#include <deque>

#include "app/platform/ui_window.h"
#include "platform/ui_message_queue.h"

struct SDL_Window;
union SDL_Event;

namespace orvan_app_platform {

class UiWindow {
public:
    orvan_platform::Window* drawing = nullptr; // the drawing device; owns the SDL window
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;      // SDL's window id: events of other windows are dropped
    bool invalid = false; // a paint message is due
    // Messages made from one event beyond the first (the character after a key, focus after activation),
    // handed out before the next event is read.
    std::deque<UiMessage> ready;
    uint64_t buttons = 0;                                    // kMk* bits of the buttons held, from the button messages
    int32_t orientation = 0;                                 // virtual rotation: 0, 1, 2 or 4
    orvan_platform::ColaMensajesUI* attachedQueue = nullptr; // the engine's queue (AttachMessageQueue)
    orvan_platform::MensajeUI heldRecord;                    // the record of the last message taken from it
};

// The code of the posted event that only wakes the loop for the attached queue (no message of its own).
constexpr int32_t kAttachedQueueWakeCode = -1;

// The SDL event type that carries posted messages (registered once per process).
uint32_t MessageEventType();
// Appends to window->ready the messages the event means for this window (none for another window's or
// an unknown event); the posted timer message's waiting mark is cleared here.
void TranslateEvent(UiWindow* window, const SDL_Event& event);
// Clears the waiting mark of a window's timer message (its message was taken from the queue).
void TimerMessageTaken(uint32_t windowId, uint32_t timerId);

} // namespace orvan_app_platform
