// The OpenGL ES 1.x and EGL entry points the engine calls, as one table of function pointers. The engine
// never links against either library: graphics/opengl_loader.cpp fills the table from the libraries it
// loads at run time, and every OpenGL drawing call goes through it. The names are listed once here, in
// the order they are looked up.
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>

// The 47 GL names, in look-up order.
#define ORVAN_GL_FUNCIONES(X)                                                                                          \
    X(glEnableClientState)                                                                                             \
    X(glDisableClientState)                                                                                            \
    X(glEnable)                                                                                                        \
    X(glDisable)                                                                                                       \
    X(glDepthMask)                                                                                                     \
    X(glGenTextures)                                                                                                   \
    X(glDeleteTextures)                                                                                                \
    X(glTexImage2D)                                                                                                    \
    X(glTexEnvf)                                                                                                       \
    X(glTexParameterf)                                                                                                 \
    X(glTexParameteri)                                                                                                 \
    X(glBindTexture)                                                                                                   \
    X(glDrawElements)                                                                                                  \
    X(glTexCoordPointer)                                                                                               \
    X(glVertexPointer)                                                                                                 \
    X(glColor4f)                                                                                                       \
    X(glBlendFunc)                                                                                                     \
    X(glFrustumf)                                                                                                      \
    X(glDepthFunc)                                                                                                     \
    X(glLoadIdentity)                                                                                                  \
    X(glViewport)                                                                                                      \
    X(glMatrixMode)                                                                                                    \
    X(glClearColor)                                                                                                    \
    X(glMultMatrixf)                                                                                                   \
    X(glLoadMatrixf)                                                                                                   \
    X(glClear)                                                                                                         \
    X(glFinish)                                                                                                        \
    X(glFlush)                                                                                                         \
    X(glDrawArrays)                                                                                                    \
    X(glPopMatrix)                                                                                                     \
    X(glRotatef)                                                                                                       \
    X(glTranslatef)                                                                                                    \
    X(glPushMatrix)                                                                                                    \
    X(glColorMask)                                                                                                     \
    X(glPixelStorei)                                                                                                   \
    X(glGetError)                                                                                                      \
    X(glGetIntegerv)                                                                                                   \
    X(glLineWidth)                                                                                                     \
    X(glShadeModel)                                                                                                    \
    X(glFogfv)                                                                                                         \
    X(glFogf)                                                                                                          \
    X(glOrthof)                                                                                                        \
    X(glColorPointer)                                                                                                  \
    X(glCullFace)                                                                                                      \
    X(glScalef)                                                                                                        \
    X(glClipPlanef)                                                                                                    \
    X(glReadPixels)

// The 19 EGL names, in look-up order.
#define ORVAN_EGL_FUNCIONES(X)                                                                                         \
    X(eglGetDisplay)                                                                                                   \
    X(eglMakeCurrent)                                                                                                  \
    X(eglCreateContext)                                                                                                \
    X(eglGetError)                                                                                                     \
    X(eglCreateWindowSurface)                                                                                          \
    X(eglCreatePbufferSurface)                                                                                         \
    X(eglCreatePixmapSurface)                                                                                          \
    X(eglGetConfigAttrib)                                                                                              \
    X(eglChooseConfig)                                                                                                 \
    X(eglInitialize)                                                                                                   \
    X(eglTerminate)                                                                                                    \
    X(eglDestroyContext)                                                                                               \
    X(eglDestroySurface)                                                                                               \
    X(eglGetConfigs)                                                                                                   \
    X(eglSwapBuffers)                                                                                                  \
    X(eglWaitGL)                                                                                                       \
    X(eglWaitNative)                                                                                                   \
    X(eglCopyBuffers)                                                                                                  \
    X(eglSwapInterval)

// One pointer per name, typed as the library declares it; null until filled.
struct TFuncionesOpenGL {
// Turns one listed name into one member: glDepthMask becomes a pointer of type void
// (*)(GLboolean), called glDepthMask and starting as null. The type is taken from the prototype in
// the GLES or EGL header, so no signature is written by hand, and a name those headers do not
// declare stops the build here. The leading :: is needed because the member has the same name as
// the function: it makes decltype see the global function and not the member being declared. The
// operand of decltype is not evaluated, so naming the function here creates no reference that the
// linker would have to resolve.
#define ORVAN_GL_PUNTERO(n) decltype(&::n) n = nullptr;
    // The members come in list order, the 47 GL pointers first and the 19 EGL ones after them, 66
    // in all. A new entry point is therefore added by a line in one of the lists, and its member
    // appears here without further edits; moving a line also moves its member, which changes the
    // layout for everything compiled against this struct. No member records whether the table has
    // been filled: a pointer still null is the only sign that a name was not found or not looked
    // up yet, and calling through it is undefined behaviour.
    ORVAN_GL_FUNCIONES(ORVAN_GL_PUNTERO)
    ORVAN_EGL_FUNCIONES(ORVAN_GL_PUNTERO)
#undef ORVAN_GL_PUNTERO
};
