// The keep-on of the display on this system: an idle inhibitor of logind (the "idle" lock, mode
// "block") over the system bus, held as the file descriptor logind hands out and released by closing it.
// The backlight keeper takes it while the program asks the display to stay on. Any thread; one lock.
#pragma once

#include <string>

namespace orvan_platform {

// Takes the inhibitor for who and why; true while it is held (a second call does not ask again). False
// with the reason when logind cannot be reached or refuses; the bus is not waited for longer than
// kEsperaBusMs.
bool TomaInhibidorReposo(const char* quien, const char* porque, std::string& error);
// Releases the inhibitor when held.
void LiberaInhibidorReposo();
bool InhibidorReposoTomado();

constexpr int kEsperaBusMs = 1000;

} // namespace orvan_platform
