// Loading of the OpenGL ES and EGL libraries into the entry-point table (see opengl_loader.h).
#include "graphics/opengl_loader.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/system_helpers.h"
#include "platform/system_services.h"

namespace {

// Opens the OpenGL ES and EGL libraries at run time and resolves every entry point into one table.
// Loading happens under a lock and its outcome, success or failure, is final for that loader. The
// process-wide loader is also published through this atomic pointer, so other code can ask whether
// it exists without creating it.
std::atomic<TCargadorOpenGL*> cargadorGlobal{nullptr};

// Reads digits like atoi: none gives 0.
int32_t Atoi(const char* s) {
    return int32_t(std::strtol(s, nullptr, 10));
}

} // namespace

// "a.so,b.so;5" gives GL "a.so", EGL "b.so" and delay 5. The delay is cut off first, so the comma
// search sees only library names.
void TCargadorOpenGL::ParteNombres(const char* nombres, DString& gl, DString& egl, int32_t& ret) {
    ret = 0;
    const char* s = nombres ? nombres : "";
    if (!*s) {
        gl = kGLPorDefecto;
        egl = kEGLPorDefecto;
        return;
    }
    std::string texto = s;
    size_t punto = texto.find(';');
    if (punto != std::string::npos && punto > 0) {
        ret = Atoi(texto.c_str() + punto + 1);
        texto.resize(punto);
    }
    size_t coma = texto.find(',');
    // Without a usable comma the whole text is the GL name; the empty EGL name tells Carga to
    // share that library.
    if (texto.size() <= 2 || coma == std::string::npos || coma == 0) {
        gl = texto.c_str();
        egl = "";
        return;
    }
    gl = texto.substr(0, coma).c_str();
    egl = texto.substr(coma + 1).c_str();
}

bool TCargadorOpenGL::Carga(const char* nombres) {
    std::lock_guard<std::mutex> guard(lock);
    // Tested before glLib, which stays set when a later step fails; the other order would report
    // such a load as successful.
    if (fallo) return false;
    if (glLib) return true;
    DString glName, eglName;
    ParteNombres(nombres, glName, eglName, retardo);
    glLib = LoadLibraryStr(glName.c_str());
    if (!glLib) {
        fallo = true;
        error = "Error opening OpenGL Dll: ";
        error += glName.c_str();
        return false;
    }
    if (!eglName.IsEmpty()) {
        eglLib = LoadLibraryStr(eglName.c_str());
        if (!eglLib) {
            fallo = true;
            error = "Error opening OpenGL Dll: ";
            error += glName.c_str();
            return false;
        }
    } else {
        eglLib = glLib;
    }
    // Every name must be found, also those no drawing operation calls; the text names the last missing.
    TFuncionesOpenGL t;
    auto busca = [&](void* lib, const char* name) -> void* {
        void* p = orvan_platform::LibrarySymbol(lib, name);
        if (!p) {
            fallo = true;
            error = "Function ";
            error += name;
            error += " not fould in OpenGL DLLs";
        }
        return p;
    };
// One token gives both the table member and, stringized, the symbol looked up, so the two cannot
// drift apart.
#define ORVAN_GL_BUSCA(n) t.n = reinterpret_cast<decltype(t.n)>(busca(glLib, #n));
#define ORVAN_EGL_BUSCA(n) t.n = reinterpret_cast<decltype(t.n)>(busca(eglLib, #n));
    ORVAN_GL_FUNCIONES(ORVAN_GL_BUSCA)
    ORVAN_EGL_FUNCIONES(ORVAN_EGL_BUSCA)
#undef ORVAN_GL_BUSCA
#undef ORVAN_EGL_BUSCA
    if (fallo) return false;
    // Copied only once every lookup succeeded, so a failed load never leaves a partly filled
    // table.
    funciones = t;
    return true;
}

TCargadorOpenGL& TCargadorOpenGL::Global() {
    // Initialisation of a local static runs once even with concurrent first callers.
    static TCargadorOpenGL* unico = [] {
        auto* c = new TCargadorOpenGL; // lives until the process ends
        cargadorGlobal.store(c);
        return c;
    }();
    return *unico;
}

bool TCargadorOpenGL::Existe() {
    return cargadorGlobal.load() != nullptr;
}

bool CargaOpenGL(const char* nombres, DString& err) {
    TCargadorOpenGL& c = TCargadorOpenGL::Global();
    if (c.Carga(nombres)) return true;
    err = c.Error();
    return false;
}

void EsperaTrasSwap() {
    // Reads the pointer instead of calling Global, which would create a loader; with none there is
    // neither sleep nor yield.
    TCargadorOpenGL* c = cargadorGlobal.load();
    if (!c) return;
    int32_t ms = c->RetardoPresentacion();
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}
