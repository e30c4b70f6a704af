// Draws the course point pictures the program ships.
//
// Usage: orvan_make_course_points ARCHIVE
//
// Writes ARCHIVE (symbols/garmin_edge.zip): one 24 x 24 BMP of 24 bits per TCX course point type, named by
// the type's index ("0.bmp" Generic ... "15.bmp" Sprint). Each picture is a disc in the colour of the
// type's family (terrain brown, water blue, food green, danger red, turns grey, climbs orange) with a
// white sign drawn from simple shapes, so the output is the same on every run.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "graphics/color.h"
#include "graphics/dib.h"

namespace {

constexpr int kLado = 24;  // side of the pictures, pixels
constexpr int kTipos = 16; // course point types of the TCX schema
constexpr double kCentro = 12.0;

struct Rgb {
    int r, g, b;
};

bool Disco(double x, double y, double r) {
    return (x - kCentro) * (x - kCentro) + (y - kCentro) * (y - kCentro) <= r * r;
}

// Inside the triangle a-b-c (either winding).
bool Triangulo(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    auto lado = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    const double d1 = lado(ax, ay, bx, by), d2 = lado(bx, by, cx, cy), d3 = lado(cx, cy, ax, ay);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

bool Barra(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// The white sign of a type at a pixel centre.
bool Signo(int tipo, double x, double y) {
    switch (tipo) {
    case 0: // Generic: a dot
        return Disco(x, y, 3.5);
    case 1: // Summit: a peak
        return Triangulo(x, y, 12, 5, 19, 17, 5, 17);
    case 2: // Valley: a peak upside down
        return Triangulo(x, y, 12, 18, 19, 6, 5, 6);
    case 3: // Water: a drop
        return Triangulo(x, y, 12, 4, 16.5, 12, 7.5, 12) || ((x - 12) * (x - 12) + (y - 14) * (y - 14) <= 20.0);
    case 4: // Food: fork and knife
        return Barra(x, y, 8, 5, 10, 19) || Barra(x, y, 14, 5, 16, 19) || Barra(x, y, 6, 5, 12, 7);
    case 5: // Danger: an exclamation mark
        return Barra(x, y, 11, 5, 13, 15) || Barra(x, y, 11, 17, 13, 19);
    case 6: // Left: an arrow
        return Triangulo(x, y, 5, 12, 11, 6, 11, 18) || Barra(x, y, 11, 10, 19, 14);
    case 7: // Right
        return Triangulo(x, y, 19, 12, 13, 6, 13, 18) || Barra(x, y, 5, 10, 13, 14);
    case 8: // Straight
        return Triangulo(x, y, 12, 5, 6, 11, 18, 11) || Barra(x, y, 10, 11, 14, 19);
    case 9: // First aid: a cross
        return Barra(x, y, 10, 5, 14, 19) || Barra(x, y, 5, 10, 19, 14);
    case 15: // Sprint: two chevrons
        return (std::fabs(x - 9 - std::fabs(y - 12) * 0.6) < 1.5 ||
                std::fabs(x - 14 - std::fabs(y - 12) * 0.6) < 1.5) &&
               y > 5 && y < 19;
    default: {                       // Climbs, 4th to Hors Category: bars that grow with the category
        const int barras = tipo - 9; // 1 to 5
        for (int i = 0; i < barras; ++i) {
            const double x0 = 5 + i * 3;
            if (Barra(x, y, x0, 17 - (i + 1) * 2.4, x0 + 2, 18)) return true;
        }
        return false;
    }
    }
}

// Red, green, blue.
Rgb Fondo(int tipo) {
    switch (tipo) {
    case 1:
    case 2:
        return Rgb{140, 90, 40};
    case 3:
        return Rgb{30, 110, 220};
    case 4:
        return Rgb{40, 150, 60};
    case 5:
    case 9:
        return Rgb{210, 30, 30};
    case 6:
    case 7:
    case 8:
        return Rgb{90, 90, 90};
    case 0:
        return Rgb{60, 60, 160};
    default:
        return Rgb{235, 130, 20};
    }
}

// The bitmap writer takes the colour word as blue, green, red.
TColorIG Color(const Rgb& c) {
    return TColorIG(c.b, c.g, c.r);
}

bool Dibuja(int tipo, const std::string& path) {
    TDibIG dib;
    if (!dib.Crea(kLado, -kLado, 24)) return false;
    for (int y = 0; y < kLado; ++y)
        for (int x = 0; x < kLado; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            TColorIG c(255, 0, 255); // the transparent colour of symbol bitmaps
            if (Disco(cx, cy, 11.5)) c = Signo(tipo, cx, cy) ? TColorIG(255, 255, 255) : Color(Fondo(tipo));
            dib.SetPixel(x, y, c, 255);
        }
    return dib.SaveFile_BMP(TStringNomFitx(path.c_str()), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvan_make_course_points ARCHIVE\n");
        return 2;
    }
    const std::string archivo = argv[1];
    VectorS<DString> nombres;
    VectorS<TStringNomFitx> fuentes;
    bool ok = true;
    for (int t = 0; t < kTipos && ok; ++t) {
        const std::string nombre = std::to_string(t) + ".bmp";
        const std::string path = archivo + "." + nombre;
        ok = Dibuja(t, path);
        DString n(nombre.c_str());
        TStringNomFitx f(path.c_str());
        nombres.Inserta(&n);
        fuentes.Inserta(&f);
    }
    ok = ok && Enzipa_Ficheros(TStringNomFitx(archivo.c_str()), nombres, fuentes);
    for (int i = 0; i < fuentes.Count(); ++i)
        std::remove(fuentes[i]->c_str());
    if (!ok) {
        std::fprintf(stderr, "orvan_make_course_points: cannot write %s\n", archivo.c_str());
        return 1;
    }
    return 0;
}
