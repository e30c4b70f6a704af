// The EGL side of the OpenGL drawing context: display, surface and context on a window, a bitmap or an
// off-screen buffer, made current for each frame, presented, and released. graphics/idc_opengl.cpp owns
// one per OpenGL context and calls it on the painting thread only. All calls go through the entry-point
// table of platform/opengl_api.h.
//
// A bitmap target has no native pixmap on this system: it is drawn into an off-screen buffer of the
// bitmap's size, whose pixels the caller copies into the bitmap (glReadPixels).
#pragma once

#include <cstdint>
#include <string>

#include "platform/opengl_api.h"

namespace orvan_platform {

class EglTarget {
public:
    // Surface kinds.
    static constexpr int kWindow = 1;
    static constexpr int kBitmap = 2;
    static constexpr int kPbuffer = 3;

    explicit EglTarget(const TFuncionesOpenGL& funcs) : f(funcs) {}
    EglTarget(const EglTarget&) = delete;
    EglTarget& operator=(const EglTarget&) = delete;
    ~EglTarget() { Destroy(); }

    // Display, configuration, surface and context for target (an X11 window for the window kind, unused
    // otherwise), made current. bits is the wanted colour buffer size (-1 any). False with the reason in
    // error; what was made is kept for Destroy.
    bool Create(void* target, int kind, int bits, int32_t width, int32_t height, std::string& error);
    // Releases context, surface and display (all none afterwards). Safe to repeat.
    void Destroy();
    // Destroys a window surface only, keeping display and context; MakeCurrent makes it again.
    void ReleaseSurface();
    // Makes the surface current, first re-creating a released window surface.
    bool MakeCurrent();
    // glFinish has run: waits for GL and, for a window, swaps the buffers.
    void Present();
    // eglWaitGL; the current surface's pixels can then be read.
    void WaitGL();

    bool Existe() const { return display != EGL_NO_DISPLAY; }
    int Kind() const { return kind; }
    // Colour bits of the chosen configuration (0 before Create).
    int ColorBits() const { return colorBits; }
    void* Window() const { return window; }

private:
    const TFuncionesOpenGL& f;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;
    int kind = kWindow;
    int colorBits = 0;
    void* window = nullptr;
};

} // namespace orvan_platform
