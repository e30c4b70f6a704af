// The loader of the OpenGL ES 1.x and EGL libraries: one process-wide table of entry points
// (platform/opengl_api.h), filled the first time a drawing context switches to OpenGL drawing. The
// engine never links against either library; every OpenGL call of idc_opengl*.cpp goes through it.
//
// The library names text: "gl[,egl][;delay]". An empty text names "libGLESv1_CM.so.1" and
// "libEGL.so.1"; a text naming one library takes the EGL entry points from it too; the delay is the
// milliseconds slept after every presented frame.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/dstring.h"
#include "platform/opengl_api.h"

// One instance per process (Global), created on first use and never freed; tests may make their own.
// Carga runs under the loader's lock, so a first use from two threads loads once. A failed load is
// never retried.
class TCargadorOpenGL {
public:
    static constexpr const char* kGLPorDefecto = "libGLESv1_CM.so.1";
    static constexpr const char* kEGLPorDefecto = "libEGL.so.1";

    TCargadorOpenGL() = default;
    TCargadorOpenGL(const TCargadorOpenGL&) = delete;
    TCargadorOpenGL& operator=(const TCargadorOpenGL&) = delete;

    // Loads the libraries named by the text and fills the table. False at once after a failed load,
    // true at once once loaded (whatever the text says now).
    bool Carga(const char* nombres);
    // Splits a names text into the GL name, the EGL name (empty: the GL library) and the delay.
    static void ParteNombres(const char* nombres, DString& gl, DString& egl, int32_t& retardo);

    const TFuncionesOpenGL& Funciones() const { return funciones; }
    bool Cargada() const { return glLib != nullptr && !fallo; }
    bool Fallo() const { return fallo; }
    const DString& Error() const { return error; }
    int32_t RetardoPresentacion() const { return retardo; }
    void* LibreriaGL() const { return glLib; }

    // The process-wide loader, made on first call.
    static TCargadorOpenGL& Global();
    // Whether Global was ever called.
    static bool Existe();

private:
    std::mutex lock;
    void* glLib = nullptr;
    void* eglLib = nullptr;
    bool fallo = false;
    DString error;
    int32_t retardo = 0;
    TFuncionesOpenGL funciones;
};

// Loads through the process-wide loader; false with the loader's error text in err.
bool CargaOpenGL(const char* nombres, DString& err);
// After a presented frame: sleeps for the loader's delay (a delay of 0 still yields the processor).
void EsperaTrasSwap();
