// Opening a web address in the user's web browser through the desktop's opener (xdg-open). The program
// hands it to the engine as the runner of command 3027 (online/track_upload.h, SetAbreDireccion).
#pragma once

#include <string>

namespace orvan_platform {

// The opener program, looked up on PATH.
inline constexpr const char* kAbridorEscritorio = "xdg-open";

// Starts the opener with url as its one argument (no shell is involved) and returns without waiting for
// it; its exit is collected in the background. Only http and https addresses are opened; false for any
// other text or when the opener cannot be started.
bool OpenInBrowser(const char* url);

// Starts the opener with argumento as its one argument (no shell) and returns without waiting; its exit is
// collected in the background. False when it cannot be started. Callers check the argument first.
bool LanzaAbridor(std::string argumento);

} // namespace orvan_platform
