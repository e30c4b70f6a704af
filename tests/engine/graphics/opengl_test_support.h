// Test helpers of the OpenGL context: a recording entry-point table (every call is logged by name, some
// with their arguments; glGetError answers from a queue) and a real off-screen context on the installed
// Mesa libraries (EGL_PLATFORM=surfaceless, llvmpipe).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "graphics/idc_opengl.h"
#include "graphics/opengl_loader.h"

namespace gl_test {

// What the recording table saw.
struct Grabacion {
    std::vector<std::string> llamadas;
    std::deque<GLenum> errores; // answers of glGetError, 0 when empty
    GLuint siguienteNombre = 1;
    // Vertex array state and the vertices of each glDrawArrays (x, y[, z] as doubles).
    const void* vp = nullptr;
    GLint vpSize = 0;
    GLenum vpType = 0;
    struct Dibujo {
        GLenum modo;
        int n;
        std::vector<double> v;
    };
    std::vector<Dibujo> dibujos;
    std::vector<std::pair<int, int>> subidas; // glTexImage2D sizes

    void Limpia() { *this = Grabacion(); }
    int Cuenta(const std::string& prefijo) const {
        return int(std::count_if(llamadas.begin(), llamadas.end(),
                                 [&](const std::string& s) { return s.rfind(prefijo, 0) == 0; }));
    }
    bool Tiene(const std::string& s) const { return std::find(llamadas.begin(), llamadas.end(), s) != llamadas.end(); }
};

inline Grabacion& G() {
    static Grabacion g;
    return g;
}

inline std::string F(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.5g", v);
    return b;
}

template <size_t N> struct Lit {
    char s[N];
    constexpr Lit(const char (&a)[N]) { std::copy_n(a, N, s); }
};

template <Lit Nombre, typename Fn> struct Stub;
template <Lit Nombre, typename R, typename... A> struct Stub<Nombre, R (*)(A...)> {
    static R Call(A...) {
        G().llamadas.push_back(Nombre.s);
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// The recording table: every entry records its name; the ones tests look into record their arguments.
inline const TFuncionesOpenGL& TablaGrabadora() {
    static const TFuncionesOpenGL t = [] {
        TFuncionesOpenGL r;
#define ORVAN_STUB(n) r.n = &Stub<#n, decltype(r.n)>::Call;
        ORVAN_GL_FUNCIONES(ORVAN_STUB)
        ORVAN_EGL_FUNCIONES(ORVAN_STUB)
#undef ORVAN_STUB
        r.glGetError = []() -> GLenum {
            G().llamadas.push_back("glGetError");
            if (G().errores.empty()) return 0;
            GLenum e = G().errores.front();
            G().errores.pop_front();
            return e;
        };
        r.glGenTextures = [](GLsizei n, GLuint* names) {
            G().llamadas.push_back("glGenTextures");
            for (GLsizei i = 0; i < n; ++i)
                names[i] = G().siguienteNombre++;
        };
        r.glDeleteTextures = [](GLsizei n, const GLuint* names) {
            std::string s = "glDeleteTextures(";
            for (GLsizei i = 0; i < n; ++i) {
                if (i) s += ",";
                s += std::to_string(names[i]);
            }
            G().llamadas.push_back(s + ")");
        };
        r.glTexImage2D = [](GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void*) {
            G().llamadas.push_back("glTexImage2D(" + std::to_string(w) + "," + std::to_string(h) + ")");
            G().subidas.push_back({w, h});
        };
        r.glFrustumf = [](GLfloat l, GLfloat ri, GLfloat b, GLfloat t, GLfloat n, GLfloat f) {
            G().llamadas.push_back("glFrustumf(" + F(l) + "," + F(ri) + "," + F(b) + "," + F(t) + "," + F(n) + "," +
                                   F(f) + ")");
        };
        r.glScalef = [](GLfloat x, GLfloat y, GLfloat z) {
            G().llamadas.push_back("glScalef(" + F(x) + "," + F(y) + "," + F(z) + ")");
        };
        r.glTranslatef = [](GLfloat x, GLfloat y, GLfloat z) {
            G().llamadas.push_back("glTranslatef(" + F(x) + "," + F(y) + "," + F(z) + ")");
        };
        r.glRotatef = [](GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
            G().llamadas.push_back("glRotatef(" + F(a) + "," + F(x) + "," + F(y) + "," + F(z) + ")");
        };
        r.glClearColor = [](GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
            G().llamadas.push_back("glClearColor(" + F(a) + "," + F(b) + "," + F(c) + "," + F(d) + ")");
        };
        r.glLineWidth = [](GLfloat w) { G().llamadas.push_back("glLineWidth(" + F(w) + ")"); };
        r.glFogf = [](GLenum p, GLfloat v) {
            G().llamadas.push_back("glFogf(" + std::to_string(p) + "," + F(v) + ")");
        };
        r.glVertexPointer = [](GLint size, GLenum type, GLsizei, const void* p) {
            G().llamadas.push_back("glVertexPointer");
            G().vp = p;
            G().vpSize = size;
            G().vpType = type;
        };
        r.glDrawArrays = [](GLenum mode, GLint first, GLsizei n) {
            G().llamadas.push_back("glDrawArrays(" + std::to_string(mode) + "," + std::to_string(n) + ")");
            Grabacion::Dibujo d{mode, n, {}};
            for (GLsizei i = first; i < first + n && G().vp; ++i)
                for (GLint k = 0; k < G().vpSize; ++k) {
                    size_t idx = size_t(i) * size_t(G().vpSize) + size_t(k);
                    if (G().vpType == GL_FLOAT)
                        d.v.push_back(static_cast<const float*>(G().vp)[idx]);
                    else
                        d.v.push_back(static_cast<const int16_t*>(G().vp)[idx]);
                }
            G().dibujos.push_back(d);
        };
        return r;
    }();
    return t;
}

// Mesa unloads its driver when the display ends; kept loaded, the driver's own allocations stay
// attributable (and suppressed, see opengl_context_test.cpp) instead of showing as unknown leaks.
inline void MantenDriver() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    static const bool cargados = [] {
        for (const char* lib : {"libEGL_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        return true;
    }();
    (void)cargados;
}

// Makes ctx an off-screen context of w x h on the installed libraries; false with the reason.
inline bool ContextoReal(IDCOpenGL& ctx, int w, int h, std::string& why) {
    MantenDriver();
    DString err;
    if (!ctx.SetDC(nullptr, nullptr, nullptr, TRectIG(0, 0, w, h), 1024, err, IDCOpenGL::kSurfacePbuffer, "")) {
        why = err.c_str();
        return false;
    }
    ctx.SetDepthTest(false);
    ctx.SetOrtho(false);
    ctx.BeginFrame();
    return true;
}

} // namespace gl_test

// Skips the test when no OpenGL context can be made here.
#define ORVAN_CONTEXTO_GL(ctx, w, h)                                                                                   \
    do {                                                                                                               \
        std::string why_;                                                                                              \
        if (!gl_test::ContextoReal(ctx, w, h, why_)) GTEST_SKIP() << "no OpenGL ES context: " << why_;                 \
    } while (0)
