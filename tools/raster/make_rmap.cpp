// make_rmap: writes a picture as the program's own raster map file, a pyramid of zlib cells with the
// picture's calibration (a sectioned IMP text) as its extra data.
// Usage: make_rmap picture.png calibration.imp out.rmap [cell side, default 256]
//                  [cells: zlib (kind 2, default), swapped (kind 4) or jpeg (kind 7)] [version 4-10, default 10]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "rmap_writer.h"

namespace {

// The PNG as 8-bit red, green, blue (palettes, greys and alpha converted; alpha dropped).
bool LeePng(const std::string& ruta, rmap_writer::TImagenRGB& out, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, ruta.c_str())) {
        error = ruta + ": " + img.message;
        return false;
    }
    img.format = PNG_FORMAT_RGB;
    out.ancho = int32_t(img.width);
    out.alto = int32_t(img.height);
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr)) {
        error = ruta + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string celdas = argc >= 6 ? argv[5] : "zlib";
    const int32_t tipo = celdas == "jpeg"      ? rmap_writer::kCeldaJpeg
                         : celdas == "swapped" ? rmap_writer::kCeldaZlibIntercambiada
                         : celdas == "zlib"    ? rmap_writer::kCeldaZlib
                                               : -1;
    if (argc < 4 || argc > 7 || tipo < 0) {
        std::cerr
            << "usage: make_rmap picture.png calibration.imp out.rmap [cell side] [zlib|swapped|jpeg] [version]\n";
        return 2;
    }
    const int lado = argc >= 5 ? std::atoi(argv[4]) : 256;
    if (lado < 8 || lado > 4096) {
        std::cerr << "make_rmap: the cell side must be 8 to 4096\n";
        return 2;
    }
    orvan_contenedor::TOpciones opciones;
    opciones.version = argc == 7 ? std::atoi(argv[6]) : orvan_contenedor::kVersion;
    if (opciones.version < orvan_contenedor::kVersionMinima || opciones.version > orvan_contenedor::kVersion) {
        std::cerr << "make_rmap: the version must be 4 to 10\n";
        return 2;
    }
    std::string error;
    rmap_writer::TImagenRGB imagen;
    if (!LeePng(argv[1], imagen, error)) {
        std::cerr << "make_rmap: " << error << "\n";
        return 1;
    }
    std::ifstream f(argv[2], std::ios::binary);
    if (!f) {
        std::cerr << "make_rmap: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::ostringstream texto;
    texto << f.rdbuf();
    if (!rmap_writer::EscribeRmap(argv[3], imagen, texto.str(), lado, error, tipo, opciones)) {
        std::cerr << "make_rmap: " << error << "\n";
        return 1;
    }
    return 0;
}
