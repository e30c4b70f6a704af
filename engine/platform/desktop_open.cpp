// The desktop opener (see desktop_open.h): the argument is checked here and started by LanzaAbridor.
#include "platform/desktop_open.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/browser_launch.h"
#include "platform/file_system.h"

namespace orvan_platform {

namespace {

// Taking each byte as unsigned lets UTF-8 bytes from 128 up pass; as negative chars they would
// fall below 32 and be refused.
bool SinControl(const std::string& t) {
    for (unsigned char c : t)
        if (c < 32 || c == 127) return false;
    return true;
}

} // namespace

bool EsDireccionWeb(const char* texto) {
    if (!texto) return false;
    std::string u = texto;
    std::string inicio = u.substr(0, 8);
    for (char& c : inicio)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return (inicio.rfind("https://", 0) == 0 || inicio.rfind("http://", 0) == 0) && SinControl(u);
}

bool AbreConEscritorio(const char* fichero) {
    if (!fichero || !*fichero) return false;
    std::string argumento;
    if (EsDireccionWeb(fichero)) {
        argumento = fichero;
    } else {
        // An address with a control byte also lands here and is refused by the same test.
        if (!SinControl(fichero) || !IsRegularFile(fichero)) return false;
        char absoluto[PATH_MAX];
        if (::realpath(NativePath(fichero).c_str(), absoluto) == nullptr) return false;
        argumento = absoluto;
    }
    return LanzaAbridor(argumento);
}

bool AbreCarpetaConEscritorio(const char* carpeta) {
    // The null test must come first, since SinControl builds a std::string from the pointer.
    if (!carpeta || !*carpeta || !SinControl(carpeta) || !IsDirectory(carpeta)) return false;
    char absoluto[PATH_MAX];
    if (::realpath(NativePath(carpeta).c_str(), absoluto) == nullptr) return false;
    return LanzaAbridor(absoluto);
}

} // namespace orvan_platform
