// Helpers of the 3D model tests: a recording table that also keeps the matrices and colours it is given,
// and a 3DI or VRML file written into a temporary folder and read into a model.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/model3d.h"
#include "opengl_test_support.h"
#include "test_support/temp_folder.h"

namespace model_test {

struct Extra {
    std::vector<std::vector<float>> matrices; // glMultMatrixf
    std::vector<std::vector<float>> colores;  // glColor4f
};

inline Extra& X() {
    static Extra e;
    return e;
}

inline void Limpia() {
    gl_test::G().Limpia();
    X() = Extra();
}

// The recording table with glMultMatrixf and glColor4f keeping their arguments.
inline const TFuncionesOpenGL& Tabla() {
    static const TFuncionesOpenGL t = [] {
        TFuncionesOpenGL r = gl_test::TablaGrabadora();
        r.glMultMatrixf = [](const GLfloat* m) {
            gl_test::G().llamadas.push_back("glMultMatrixf");
            X().matrices.emplace_back(m, m + 16);
        };
        r.glColor4f = [](GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
            gl_test::G().llamadas.push_back("glColor4f");
            X().colores.push_back({a, b, c, d});
        };
        return r;
    }();
    return t;
}

// Writes text as the file name in the folder and reads it into the model.
inline bool LeeTexto(TObjeto3D& m, const test_support::TempFolder& dir, const std::string& nombre,
                     const std::string& texto, DString& error) {
    const std::string ruta = dir.Path(nombre);
    test_support::Spit(ruta, texto);
    return m.Lee(TStringNomFitx(ruta.c_str()), error);
}

} // namespace model_test
