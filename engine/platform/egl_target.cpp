// EGL set-up, frames and release for the OpenGL drawing context (see egl_target.h).
#include "platform/egl_target.h"

#include <new>
#include <vector>

namespace orvan_platform {

namespace {

// The configuration bitmaps and off-screen buffers prefer: 16-bit colour in 5-6-5 with a 16-bit depth
// buffer, so that their pixels match the 16-bit software path.
constexpr EGLint kBitsPreferidos = 16, kRojo = 5, kVerde = 6, kAzul = 5, kProfundidad = 16;

// Compares for equality because eglChooseConfig treats the requested sizes as minimums and may
// return deeper configurations. The values start at 0, so an attribute that cannot be read counts
// as a mismatch.
bool EsPreferida(const TFuncionesOpenGL& f, EGLDisplay d, EGLConfig c) {
    EGLint buffer = 0, r = 0, g = 0, b = 0, depth = 0;
    f.eglGetConfigAttrib(d, c, EGL_BUFFER_SIZE, &buffer);
    f.eglGetConfigAttrib(d, c, EGL_RED_SIZE, &r);
    f.eglGetConfigAttrib(d, c, EGL_GREEN_SIZE, &g);
    f.eglGetConfigAttrib(d, c, EGL_BLUE_SIZE, &b);
    f.eglGetConfigAttrib(d, c, EGL_DEPTH_SIZE, &depth);
    return buffer == kBitsPreferidos && r == kRojo && g == kVerde && b == kAzul && depth == kProfundidad;
}

} // namespace

// Builds display, configuration, surface and context in that order, each step needing the ones
// before. The handles are stored in the members as they are made, which lets Destroy clean up
// after a failure halfway. They are overwritten without being released, so an existing target has
// to go through Destroy first.
bool EglTarget::Create(void* target, int k, int bits, int32_t width, int32_t height, std::string& error) {
    kind = k;
    if (k == kWindow) window = target;
    display = f.eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        error = "eglGetDisplay failed";
        return false;
    }
    if (!f.eglInitialize(display, nullptr, nullptr)) {
        error = "eglInitialize failed";
        return false;
    }
    EGLint total = 0;
    // With a null array the call only counts the configurations, which sizes the buffer below.
    if (!f.eglGetConfigs(display, nullptr, 0, &total)) {
        error = "eglGetConfigs failed";
        return false;
    }
    std::vector<EGLConfig> room;
    try {
        // At least one slot, so that room.data() points at real storage even when the count is 0.
        room.resize(size_t(total > 0 ? total : 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<EGLint> attrs;
    if (k == kWindow) {
        // Both sizes are lower limits, and -1 for bits is EGL's "don't care" value.
        attrs = {EGL_BUFFER_SIZE, bits, EGL_DEPTH_SIZE, kProfundidad, EGL_NONE};
    } else {
        // A bitmap target is an off-screen buffer here (see the header).
        attrs = {EGL_LEVEL,        0,
                 EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                 EGL_BUFFER_SIZE,  bits,
                 EGL_RED_SIZE,     kRojo,
                 EGL_GREEN_SIZE,   kVerde,
                 EGL_BLUE_SIZE,    kAzul,
                 EGL_DEPTH_SIZE,   kProfundidad,
                 EGL_NONE};
    }
    EGLint n = 0;
    if (!f.eglChooseConfig(display, attrs.data(), room.data(), EGLint(room.size()), &n)) {
        error = "eglChooseConfig failed";
        return false;
    }
    if (n <= 0) {
        error = "eglChooseConfig fail: numOfConfigs==0";
        return false;
    }
    // The first entry is the best by EGL's own sort order and stays chosen when no exact match is
    // found below.
    config = room[0];
    if (k != kWindow) {
        // EGL sorts deeper colour first when colour sizes are requested, so a 32-bit 8-8-8-8 entry
        // can stand ahead of the 16-bit 5-6-5 one; the list is searched for the exact layout.
        for (EGLint i = 0; i < n; ++i)
            if (EsPreferida(f, display, room[size_t(i)])) {
                config = room[size_t(i)];
                break;
            }
    }
    EGLint cbits = 0;
    f.eglGetConfigAttrib(display, config, EGL_BUFFER_SIZE, &cbits);
    colorBits = cbits;

    if (k == kWindow) {
        // The pointer's value is itself the window handle, not the address of one, hence the cast
        // through an integer.
        surface = f.eglCreateWindowSurface(display, config, EGLNativeWindowType(reinterpret_cast<uintptr_t>(target)),
                                           nullptr);
    } else {
        // Sizes beyond what the configuration offers are refused here rather than left to the driver.
        EGLint maxW = 0, maxH = 0;
        f.eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &maxW);
        f.eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &maxH);
        // A maximum of 0 is taken as unknown and not checked. With a maximum width of 2048, a
        // width of 2048 passes and 2049 is refused.
        if (width < 0 || height < 0 || (maxW > 0 && width > maxW) || (maxH > 0 && height > maxH)) {
            // No EGL call has failed at this point, so the error code is put in by hand, in the
            // same message form as a real surface failure.
            error =
                "CreateSurface failed err=" + std::to_string(EGL_BAD_PARAMETER) + " mode_zvk_idc=" + std::to_string(k);
            return false;
        }
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = f.eglCreatePbufferSurface(display, config, size);
    }
    if (surface == EGL_NO_SURFACE) {
        // eglGetError reports on the latest EGL call of this thread, so it has to be read before
        // another call is made.
        error = "CreateSurface failed err=" + std::to_string(f.eglGetError()) + " mode_zvk_idc=" + std::to_string(k);
        return false;
    }
    context = f.eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        error = "eglCreateContext failed";
        return false;
    }
    // The same surface serves for drawing and reading, so glReadPixels sees what was just drawn.
    if (!f.eglMakeCurrent(display, surface, surface, context)) {
        error = "eglMakeCurrent failed";
        return false;
    }
    return true;
}

void EglTarget::Destroy() {
    if (display != EGL_NO_DISPLAY) {
        // Unbinding comes first because EGL puts off destroying a surface or context that is still
        // current.
        f.eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface != EGL_NO_SURFACE) f.eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT) f.eglDestroyContext(display, context);
        f.eglTerminate(display);
    }
    // Clearing the handles makes a second Destroy do nothing. The kind and the colour bits keep
    // their last values.
    display = EGL_NO_DISPLAY;
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
    config = nullptr;
    window = nullptr;
}

void EglTarget::ReleaseSurface() {
    // Off-screen surfaces are left alone: their pixels live only there, and MakeCurrent re-creates
    // window surfaces only.
    if (display == EGL_NO_DISPLAY || kind != kWindow) return;
    f.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    // This detaches the context as well, so GL drawing has to wait for the next MakeCurrent.
    f.eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    f.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    if (surface != EGL_NO_SURFACE) f.eglDestroySurface(display, surface);
    surface = EGL_NO_SURFACE;
}

bool EglTarget::MakeCurrent() {
    if (display == EGL_NO_DISPLAY) return false;
    f.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    // Relies on the window and configuration that ReleaseSurface leaves in place; after Destroy
    // the display test above has already returned.
    if (surface == EGL_NO_SURFACE && kind == kWindow && config)
        surface = f.eglCreateWindowSurface(display, config, EGLNativeWindowType(reinterpret_cast<uintptr_t>(window)),
                                           nullptr);
    // The result is kept before the wait that follows, so the answer reflects the binding alone.
    bool ok = f.eglMakeCurrent(display, surface, surface, context) != EGL_FALSE;
    f.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    return ok;
}

void EglTarget::WaitGL() {
    if (display != EGL_NO_DISPLAY) f.eglWaitGL();
}

void EglTarget::Present() {
    if (display == EGL_NO_DISPLAY) return;
    f.eglWaitGL();
    // Off-screen kinds end with the GL wait, as they have no window to swap to; their pixels are
    // then ready for reading.
    if (kind == kWindow && surface != EGL_NO_SURFACE) {
        f.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
        f.eglSwapBuffers(display, surface);
        f.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    }
}

} // namespace orvan_platform
