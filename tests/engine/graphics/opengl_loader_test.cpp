// The OpenGL ES loader: names texts, refusal of an incomplete library, a failure that is never retried.
#include <gtest/gtest.h>

#include <thread>

#include "graphics/opengl_loader.h"

namespace {

struct CasoNombres {
    const char* texto;
    const char* gl;
    const char* egl;
    int retardo;
};

TEST(OpenGLLoader, NamesTextsSplitAsTheSyntaxSays) {
    const CasoNombres casos[] = {
        {"", "libGLESv1_CM.so.1", "libEGL.so.1", 0},
        {"a", "a", "", 0},
        {"a,b;15", "a", "b", 15},
        {";x", ";x", "", 0},         // a leading semicolon is part of the name
        {"ab;7", "ab", "", 7},       // two characters or fewer: one library
        {",egl", ",egl", "", 0},     // a leading comma: one library
        {"gl,egl;", "gl", "egl", 0}, // no digits: no delay
        {"lib1.so,lib2.so", "lib1.so", "lib2.so", 0},
    };
    for (const CasoNombres& c : casos) {
        DString gl, egl;
        int32_t ret = -1;
        TCargadorOpenGL::ParteNombres(c.texto, gl, egl, ret);
        EXPECT_STREQ(gl.c_str(), c.gl) << c.texto;
        EXPECT_STREQ(egl.c_str(), c.egl) << c.texto;
        EXPECT_EQ(ret, c.retardo) << c.texto;
    }
}

TEST(OpenGLLoader, InstalledLibrariesLoadEveryEntryPoint) {
    TCargadorOpenGL c;
    if (!c.Carga("")) GTEST_SKIP() << "OpenGL ES libraries not installed: " << c.Error().c_str();
    EXPECT_NE(c.Funciones().glShadeModel, nullptr);
    EXPECT_NE(c.Funciones().eglSwapInterval, nullptr);
    EXPECT_NE(c.Funciones().glReadPixels, nullptr);
    // Once loaded, another text changes nothing.
    EXPECT_TRUE(c.Carga("/no/such/lib.so"));
}

TEST(OpenGLLoader, IncompleteLibraryIsRefusedNamingTheLastMissingFunction) {
    TCargadorOpenGL c;
    EXPECT_FALSE(c.Carga(ORVAN_GL_INCOMPLETA));
    EXPECT_STREQ(c.Error().c_str(), "Function eglSwapInterval not fould in OpenGL DLLs");
    EXPECT_TRUE(c.Fallo());
}

TEST(OpenGLLoader, FailureIsNeverRetried) {
    TCargadorOpenGL c;
    EXPECT_FALSE(c.Carga("/no/such/libGLES.so,/no/such/libEGL.so"));
    EXPECT_STREQ(c.Error().c_str(), "Error opening OpenGL Dll: /no/such/libGLES.so");
    // The good names would load, but a failed loader does not look at the file system again.
    EXPECT_FALSE(c.Carga(""));
    EXPECT_EQ(c.LibreriaGL(), nullptr);
}

TEST(OpenGLLoader, MissingEglLibraryNamesTheGlLibrary) {
    TCargadorOpenGL c;
    EXPECT_FALSE(c.Carga("libGLESv1_CM.so.1,/no/such/libEGL.so"));
    EXPECT_STREQ(c.Error().c_str(), "Error opening OpenGL Dll: libGLESv1_CM.so.1");
}

TEST(OpenGLLoader, FirstUseFromTwoThreadsLoadsOnce) {
    TCargadorOpenGL c;
    bool a = false, b = false;
    std::thread t1([&] { a = c.Carga(""); });
    std::thread t2([&] { b = c.Carga(""); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    if (!a) GTEST_SKIP() << "OpenGL ES libraries not installed";
    EXPECT_NE(c.Funciones().glEnable, nullptr);
}

TEST(OpenGLLoader, ProcessLoaderCopiesItsErrorText) {
    if (TCargadorOpenGL::Existe()) GTEST_SKIP() << "the process loader was used by an earlier test";
    DString err;
    EXPECT_FALSE(CargaOpenGL(ORVAN_GL_INCOMPLETA, err));
    EXPECT_STREQ(err.c_str(), "Function eglSwapInterval not fould in OpenGL DLLs");
    EXPECT_TRUE(TCargadorOpenGL::Existe());
    EXPECT_FALSE(CargaOpenGL("", err)); // the process stays on the software path
}

} // namespace
