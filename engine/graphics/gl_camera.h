// The map view's camera loaded into an OpenGL device for the drawings made in world coordinates (projected
// metres and altitude): the view's camera and projection matrices, the viewport on the view's drawing
// rectangle; the device's pixel drawing (orthographic, whole viewport) comes back when it ends.
#pragma once

#include "graphics/idc_opengl.h"
#include "graphics/matrix.h"
#include "graphics/screen_types.h"

class TCamaraGL {
public:
    TCamaraGL(IDCOpenGL* gl, const TMatriz4& vista, const TMatriz4& proyeccion, const TRectIG& rect) : gl_(gl) {
        if (!gl_ || !gl_->Listo()) {
            gl_ = nullptr;
            return;
        }
        // The device's viewport counts rows from the bottom.
        const int alto = gl_->Viewport().Height();
        gl_->SetViewport(TRectIG(rect.left, alto - rect.bottom, rect.right, alto - rect.top));
        gl_->SetViewMatrices(vista, proyeccion, false, false);
    }
    ~TCamaraGL() {
        if (!gl_) return;
        gl_->SetViewport(gl_->Viewport());
        gl_->SetOrtho(false);
    }
    TCamaraGL(const TCamaraGL&) = delete;
    TCamaraGL& operator=(const TCamaraGL&) = delete;

private:
    IDCOpenGL* gl_;
};
