// A stand-in OpenGL ES + EGL library that lacks glShadeModel and eglSwapInterval: the loader must refuse
// it and name the last missing function. Built by tests/engine/graphics/CMakeLists.txt; nothing calls
// these bodies.
// clang-format off
#define STUB(n) extern "C" void n() {}
STUB(glEnableClientState) STUB(glDisableClientState) STUB(glEnable) STUB(glDisable) STUB(glDepthMask)
STUB(glGenTextures) STUB(glDeleteTextures) STUB(glTexImage2D) STUB(glTexEnvf) STUB(glTexParameterf)
STUB(glTexParameteri) STUB(glBindTexture) STUB(glDrawElements) STUB(glTexCoordPointer) STUB(glVertexPointer)
STUB(glColor4f) STUB(glBlendFunc) STUB(glFrustumf) STUB(glDepthFunc) STUB(glLoadIdentity) STUB(glViewport)
STUB(glMatrixMode) STUB(glClearColor) STUB(glMultMatrixf) STUB(glLoadMatrixf) STUB(glClear) STUB(glFinish)
STUB(glFlush) STUB(glDrawArrays) STUB(glPopMatrix) STUB(glRotatef) STUB(glTranslatef) STUB(glPushMatrix)
STUB(glColorMask) STUB(glPixelStorei) STUB(glGetError) STUB(glGetIntegerv) STUB(glLineWidth) STUB(glFogfv)
STUB(glFogf) STUB(glOrthof) STUB(glColorPointer) STUB(glCullFace) STUB(glScalef) STUB(glClipPlanef)
STUB(glReadPixels)
STUB(eglGetDisplay) STUB(eglMakeCurrent) STUB(eglCreateContext) STUB(eglGetError) STUB(eglCreateWindowSurface)
STUB(eglCreatePbufferSurface) STUB(eglCreatePixmapSurface) STUB(eglGetConfigAttrib) STUB(eglChooseConfig)
STUB(eglInitialize) STUB(eglTerminate) STUB(eglDestroyContext) STUB(eglDestroySurface) STUB(eglGetConfigs)
STUB(eglSwapBuffers) STUB(eglWaitGL) STUB(eglWaitNative) STUB(eglCopyBuffers)
    // clang-format on
