// The port library "OrvanPORT.so": a second start of the program loads it from the program folder to hand
// its command line (the files to open) to the running instance, over the instance socket.
#include "platform/instance_socket.h"

namespace {

// The class name of the program's main window, which names the running instance.
constexpr const char* kClase = "DURUZIVERURUDORI";

} // namespace

extern "C" {

// Nothing to prepare: each line opens its own connection.
__attribute__((visibility("default"))) void OrvandalPort_Init_Sarvik() {}

// Sends the line to the running instance; nothing when none listens.
__attribute__((visibility("default"))) void OrvandalPort_OpenFile(const char* linea) {
    orvan_platform::EnviaAInstancia(kClase, orvan_platform::kMensajeLinea, linea ? linea : "");
}
}
