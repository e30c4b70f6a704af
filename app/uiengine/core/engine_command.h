// TPDAUIEngineCommand: the one event record of the user interface. Elements raise it to their pages, the
// engine queues copies of it across threads, a closing page hands its result to the page below in it, and
// native window messages reach pages as commands. A plain value: copies copy every field (the texts
// deeply); the sender and target elements are not owned.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TPDAUIEngineElement;

class TPDAUIEngineCommand {
public:
    TPDAUIEngineCommand() = default;
    TPDAUIEngineCommand(TPDAUIEngineElement* sender, const char* name) : sender(sender), name(name) {}
    // Note the order: x then y, while the record keeps y before x.
    TPDAUIEngineCommand(TPDAUIEngineElement* sender, const char* name, int32_t x, int32_t y)
        : sender(sender), name(name), y(y), x(x) {}
    TPDAUIEngineCommand(TPDAUIEngineElement* sender, const char* name, TPDAUIEngineElement* target)
        : sender(sender), name(name), target(target) {}
    TPDAUIEngineCommand(const TPDAUIEngineCommand&) = default;
    TPDAUIEngineCommand& operator=(const TPDAUIEngineCommand&) = default;

    TPDAUIEngineElement* sender = nullptr; // null for commands of the engine or the application
    DString name;
    DString argument;
    // Element commands: the pointer in page coordinates; native message commands: the message's first
    // (y) and second (x) parameter.
    int32_t y = 0;
    int32_t x = 0;
    // Native message commands: the second parameter whole, for messages that carry a pointer in it.
    int64_t parametroNativo = 0;
    TPDAUIEngineElement* target = nullptr; // the element the command concerns, when its maker names one
    uint8_t result = 0;                    // the receiver's answer; a closing page's result code
    uint8_t handled = 1;                   // a receiver that does not handle the command clears it
    uint8_t fromPress = 0;                 // raised by a press rather than a release
    int32_t interval = 0;                  // ms since the sender's previous command while its timer runs, else 0
};
