// Draws the default speed-camera icons the program ships.
//
// Usage: orvan_make_radar_icons RADARS_FOLDER
//
// Writes RADARS_FOLDER/radar1.png (a camera: a dark body with a lens) and RADARS_FOLDER/30.png to
// 130.png (speed-limit signs: a red ring on white with the limit in black digits of a 3 x 5 grid).
// Every picture is drawn from simple shapes, so the output is the same on every run.
#include <cstdio>
#include <functional>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/color.h"
#include "graphics/image_format.h"

namespace {

constexpr int kLado = 32; // side of every icon

// A pixel's colour and whether it is ink, by its centre.
using Pintor = std::function<bool(double x, double y, TColorIG& c)>;

bool Dentro(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Digits on a 3 x 5 grid, one row of three bits per line, top first.
constexpr int kDigitos[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Whether the text's digits, centred, cells of celda pixels with one cell between digits, cover (x, y).
bool EnTexto(const std::string& t, double x, double y, double celda) {
    const double ancho = (double(t.size()) * 4.0 - 1.0) * celda;
    const double x0 = (kLado - ancho) / 2.0;
    const double y0 = (kLado - 5.0 * celda) / 2.0;
    if (x < x0 || y < y0) return false;
    const int col = int((x - x0) / celda);
    const int fila = int((y - y0) / celda);
    if (fila >= 5 || col >= int(t.size()) * 4) return false;
    const int digito = col / 4;
    const int dentro = col % 4;
    if (dentro == 3) return false;
    return (kDigitos[t[size_t(digito)] - '0'][fila] >> (2 - dentro) & 1) != 0;
}

Pintor Senyal(int limite) {
    const std::string t = std::to_string(limite);
    const double celda = t.size() > 2 ? 2.0 : 3.0;
    return [t, celda](double x, double y, TColorIG& c) {
        const double m = kLado / 2.0;
        if (!Dentro(x, y, m, m, m - 0.5)) return false;
        if (!Dentro(x, y, m, m, m - 4.5)) {
            c = TColorIG(220, 0, 0);
            return true;
        }
        c = EnTexto(t, x, y, celda) ? TColorIG(0, 0, 0) : TColorIG(255, 255, 255);
        return true;
    };
}

bool Camara(double x, double y, TColorIG& c) {
    if (Dentro(x, y, 16, 17, 5)) {
        c = Dentro(x, y, 16, 17, 2.5) ? TColorIG(150, 200, 255) : TColorIG(230, 230, 230);
        return true;
    }
    if (x >= 4 && x < 28 && y >= 10 && y < 25) {
        c = TColorIG(50, 50, 60);
        return true;
    }
    if (x >= 8 && x < 14 && y >= 7 && y < 10) {
        c = TColorIG(50, 50, 60);
        return true;
    }
    if (x >= 22 && x < 26 && y >= 12 && y < 14) {
        c = TColorIG(255, 200, 0); // the flash
        return true;
    }
    return false;
}

// A 32-bit picture with alpha (255 opaque), clear where the painter puts no ink.
bool GuardaPng(const Pintor& pinta, const std::string& path) {
    TDibIGformat dib;
    DString error;
    bool ok = dib.Crea(kLado, -kLado, 32) && dib.GetBits();
    for (int y = 0; ok && y < kLado; y++)
        for (int x = 0; x < kLado; x++) {
            TColorIG c;
            const bool tinta = pinta(x + 0.5, y + 0.5, c);
            dib.SetPixel(x, y, tinta ? c : TColorIG(0, 0, 0), tinta ? 255 : 0);
            dib.GetBits()[y * dib.LineSizeBytes() + x * 4 + 3] = tinta ? 255 : 0;
        }
    if (!ok || !dib.Guarda(TStringNomFitx(path.c_str()), error)) {
        std::fprintf(stderr, "orvan_make_radar_icons: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvan_make_radar_icons RADARS_FOLDER\n");
        return 2;
    }
    const std::string carpeta = argv[1];
    bool ok = GuardaPng(Camara, carpeta + "/radar1.png");
    for (int v = 30; v <= 130; v += 10)
        ok = GuardaPng(Senyal(v), carpeta + "/" + std::to_string(v) + ".png") && ok;
    return ok ? 0 : 1;
}
