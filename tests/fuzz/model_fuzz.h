// What the three 3D model fuzz targets share: the input written as a model file of the given extension,
// read into a model, and the model drawn on a recording OpenGL table; the drawing must leave the
// context's matrix stack as it found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/graphics/opengl_test_support.h"
#include "fuzz_support.h"
#include "graphics/model3d.h"

namespace fuzz {

// Reads the input as "model.<ext>"; returns the result, the error text in error.
inline bool LeeModelo(const uint8_t* data, size_t size, const char* ext, TObjeto3D& modelo, DString& error) {
    FreshFolder("model");
    const std::string ruta =
        WriteFile(std::string("model/model.") + ext, std::string_view(reinterpret_cast<const char*>(data), size));
    return modelo.Lee(TStringNomFitx(ruta.c_str()), error);
}

inline void DibujaModelo(TObjeto3D& modelo) {
    gl_test::G().Limpia();
    IDCOpenGL ctx(&gl_test::TablaGrabadora());
    modelo.Draw(vector3D(0, 0, 0), ctx, 0.5f, 2.0f, 1.2f, 0.5f, 0.1f);
    FUZZ_CHECK(gl_test::G().Cuenta("glPushMatrix") == gl_test::G().Cuenta("glPopMatrix"),
               "drawing the model left the matrix stack changed");
    FUZZ_CHECK(modelo.pushDepth == 0, "drawing left pushes counted");
    gl_test::G().Limpia();
    IDCOpenGL::DropTextureDeletes();
}

} // namespace fuzz
