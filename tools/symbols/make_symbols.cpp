// Draws the "symbols" folder the program ships.
//
// Usage: orvan_make_symbols SYMBOLS_FOLDER
//
// Writes SYMBOLS_FOLDER/internal/*.png (the fixed pictures of the map view: tunnel, track point,
// street arrow, hover, selection and rest marks of points and waypoints, the photo icon foto.bmp),
// SYMBOLS_FOLDER/orvandal.zip (the waypoint symbol pack, one PNG per symbol) and SYMBOLS_FOLDER/orvandal.qbmp (the same
// pack as one strip of 16-bit icons with a transparency plane, described by "1|orvandal|w|h|names"). Every picture is
// drawn from simple shapes, so the output is the same on every run.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "graphics/color.h"
#include "graphics/image_format.h"

namespace {

constexpr int kIcono = 24; // side of the pack's icons

// A pixel's colour and whether it is ink, by its centre.
using Pintor = std::function<bool(double x, double y, TColorIG& c)>;

struct Dibujo {
    const char* nombre; // file name
    int ancho, alto;
    Pintor pinta;
};

bool Dentro(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Left of the directed edge a->b (screen coordinates, y down): inside of a clockwise polygon.
bool Triangulo(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    auto lado = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    double d1 = lado(ax, ay, bx, by), d2 = lado(bx, by, cx, cy), d3 = lado(cx, cy, ax, ay);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// A ring mark of the given colour: hover and selection marks.
Pintor Anillo(TColorIG color, double grosor) {
    return [=](double x, double y, TColorIG& c) {
        c = color;
        return Dentro(x, y, 12, 12, 11) && !Dentro(x, y, 12, 12, 11 - grosor);
    };
}

// A pin: a ring head over a point whose tip is the picture's bottom centre; the waypoint marks with a pin
// ("wf_"). Taller than wide, which is how the drawing tells a pin from a frame.
constexpr int kPinAncho = 24, kPinAlto = 36;
Pintor Pin(TColorIG color, double grosor) {
    return [=](double x, double y, TColorIG& c) {
        c = color;
        const bool anillo = Dentro(x, y, 12, 12, 11.5) && !Dentro(x, y, 12, 12, 11.5 - grosor);
        const bool punta = y > 20 && Triangulo(x, y, 5, 20, 19, 20, 12, kPinAlto) &&
                           !Triangulo(x, y, 5 + grosor, 20, 19 - grosor, 20, 12, kPinAlto - 1.5 * grosor);
        return anillo || punta;
    };
}

const std::vector<Dibujo>& Internos() {
    static const std::vector<Dibujo> d = {
        {"tunnel.png", 16, 16,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(80, 80, 80);
             return y >= 8 ? (x < 3 || x > 13) : Dentro(x, y, 8, 8, 7.5) && !Dentro(x, y, 8, 8, 5);
         }},
        {"PuntTrack.png", 8, 8,
         [](double x, double y, TColorIG& c) {
             c = Dentro(x, y, 4, 4, 2) ? TColorIG(255, 255, 255) : TColorIG(200, 0, 0);
             return Dentro(x, y, 4, 4, 3.8);
         }},
        {"street_arrow.png", 16, 16,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(40, 40, 160);
             return Triangulo(x, y, 15, 8, 7, 1, 7, 15) || (x >= 1 && x < 8 && y >= 6 && y <= 10);
         }},
        {"p_over.png", 24, 24, Anillo(TColorIG(255, 200, 0), 2)},
        {"p_selected.png", 24, 24, Anillo(TColorIG(255, 0, 0), 3)},
        {"w_over.png", 24, 24, Anillo(TColorIG(0, 160, 255), 2)},
        {"w_selected.png", 24, 24, Anillo(TColorIG(0, 0, 255), 3)},
        {"w_repose.png", 24, 24, Anillo(TColorIG(128, 128, 128), 1)},
        {"wf_over.png", kPinAncho, kPinAlto, Pin(TColorIG(0, 160, 255), 2)},
        {"wf_selected.png", kPinAncho, kPinAlto, Pin(TColorIG(0, 0, 255), 3)},
        {"wf_repose.png", kPinAncho, kPinAlto, Pin(TColorIG(128, 128, 128), 1)},
        // The photo icon of the map when thumbnails are off: a small camera. A BMP, as the photo drawing
        // asks for it by that name.
        {"foto.bmp", 20, 16,
         [](double x, double y, TColorIG& c) {
             const bool lente = Dentro(x, y, 10, 9, 4);
             c = lente ? (Dentro(x, y, 10, 9, 2) ? TColorIG(120, 180, 255) : TColorIG(230, 230, 230))
                       : TColorIG(50, 50, 50);
             return (x >= 1 && x < 19 && y >= 4 && y < 15) || (x >= 6 && x < 12 && y >= 2 && y < 4);
         }},
    };
    return d;
}

const std::vector<Dibujo>& Simbolos() {
    static const std::vector<Dibujo> d = {
        {"flag.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             if (x >= 4 && x < 6 && y >= 2) {
                 c = TColorIG(60, 40, 20);
                 return true;
             }
             c = TColorIG(220, 0, 0);
             return x >= 6 && x < 20 && y >= 2 && y < 12;
         }},
        {"pin.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = Dentro(x, y, 12, 9, 3) ? TColorIG(255, 255, 255) : TColorIG(200, 30, 30);
             return Dentro(x, y, 12, 9, 7) || Triangulo(x, y, 6, 12, 18, 12, 12, 23);
         }},
        {"star.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(240, 200, 0);
             return Triangulo(x, y, 12, 1, 21, 17, 3, 17) || Triangulo(x, y, 3, 7, 21, 7, 12, 23);
         }},
        {"circle.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(0, 120, 220);
             return Dentro(x, y, 12, 12, 10);
         }},
        {"square.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(0, 160, 60);
             return x >= 3 && x < 21 && y >= 3 && y < 21;
         }},
        {"triangle.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(230, 120, 0);
             return Triangulo(x, y, 12, 2, 22, 21, 2, 21);
         }},
        {"camping.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = Triangulo(x, y, 12, 12, 15, 21, 9, 21) ? TColorIG(40, 40, 40) : TColorIG(0, 110, 0);
             return Triangulo(x, y, 12, 3, 22, 21, 2, 21);
         }},
        {"parking.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             bool letra = (x >= 8 && x < 11 && y >= 5 && y < 20) ||
                          ((Dentro(x, y, 13, 9, 4.5) && !Dentro(x, y, 13, 9, 2)) && x >= 10);
             c = letra ? TColorIG(255, 255, 255) : TColorIG(20, 60, 200);
             return x >= 2 && x < 22 && y >= 2 && y < 22;
         }},
    };
    return d;
}

// A 32-bit picture with alpha (255 opaque), clear where the painter puts no ink.
bool Dibuja(const Dibujo& d, TDibIGformat& dib) {
    if (!dib.Crea(d.ancho, -d.alto, 32) || !dib.GetBits()) return false;
    for (int y = 0; y < d.alto; y++)
        for (int x = 0; x < d.ancho; x++) {
            TColorIG c;
            bool tinta = d.pinta(x + 0.5, y + 0.5, c);
            dib.SetPixel(x, y, tinta ? c : TColorIG(0, 0, 0), tinta ? 255 : 0);
            dib.GetBits()[y * dib.LineSizeBytes() + x * 4 + 3] = tinta ? 255 : 0; // alpha, 255 opaque
        }
    return true;
}

bool GuardaPng(const Dibujo& d, const std::string& path) {
    TDibIGformat dib;
    DString error;
    if (!Dibuja(d, dib) || !dib.Guarda(TStringNomFitx(path.c_str()), error)) {
        std::fprintf(stderr, "orvan_make_symbols: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The pack as one strip: the icons one below the other, 16-bit with a transparency plane (0 opaque).
bool GuardaTira(const std::string& path) {
    const auto& s = Simbolos();
    TDibIG tira;
    if (!tira.Crea(kIcono, -kIcono * int(s.size()), 16, kFormato565)) return false;
    tira.CreaAlphaBuffer();
    tira.premultiplied = true;
    std::string texto = "1|orvandal|" + std::to_string(kIcono) + "|" + std::to_string(kIcono);
    for (size_t i = 0; i < s.size(); i++) {
        texto += "|";
        texto += s[i].nombre;
        for (int y = 0; y < kIcono; y++)
            for (int x = 0; x < kIcono; x++) {
                TColorIG c;
                bool tinta = s[i].pinta(x + 0.5, y + 0.5, c);
                tira.SetPixel(x, int(i) * kIcono + y, tinta ? c : TColorIG(0, 0, 0), tinta ? 0 : 255);
            }
    }
    TFicheroZVK f;
    DString error, descripcion(texto.c_str());
    if (!f.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario, &error) ||
        !tira.Guarda_QBMP(f, error, &descripcion) || !f.Cierra()) {
        std::fprintf(stderr, "orvan_make_symbols: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvan_make_symbols SYMBOLS_FOLDER\n");
        return 2;
    }
    const std::string carpeta = argv[1];
    for (const Dibujo& d : Internos())
        if (!GuardaPng(d, carpeta + "/internal/" + d.nombre)) return 1;
    // The pack's PNG files are made in a working folder and zipped.
    const std::string trabajo = carpeta + "/internal/.orvandal";
    VectorS<DString> nombres;
    VectorS<TStringNomFitx> fuentes;
    for (const Dibujo& d : Simbolos()) {
        std::string path = trabajo + "_" + d.nombre;
        if (!GuardaPng(d, path)) return 1;
        DString n(d.nombre);
        TStringNomFitx f(path.c_str());
        nombres.Inserta(&n);
        fuentes.Inserta(&f);
    }
    bool ok = Enzipa_Ficheros(TStringNomFitx((carpeta + "/orvandal.zip").c_str()), nombres, fuentes);
    for (int i = 0; i < fuentes.Count(); i++)
        std::remove(fuentes[i]->c_str());
    if (!ok) {
        std::fprintf(stderr, "orvan_make_symbols: cannot write %s/orvandal.zip\n", carpeta.c_str());
        return 1;
    }
    return GuardaTira(carpeta + "/orvandal.qbmp") ? 0 : 1;
}
