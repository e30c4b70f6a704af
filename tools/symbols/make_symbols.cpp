// Draws the "symbols" folder the program ships.
//
// Usage: orvan_make_symbols SYMBOLS_FOLDER
//
// Also writes SYMBOLS_FOLDER/movingmap.zip (the position icons arrow-01.png to arrow-08.png and arrow.bmp)
// and SYMBOLS_FOLDER/internal/error.png (drawn over a mobile without a fix).
// Writes SYMBOLS_FOLDER/internal/*.png (the fixed pictures of the map view: tunnel, track point,
// street arrow, hover, selection and rest marks of points and waypoints, the photo icon foto.bmp, the profile graphs'
// logo PimbraGraphs.bmp), SYMBOLS_FOLDER/orvandal.zip (the waypoint symbol pack, one PNG per symbol: plain shapes and
// one symbol per kind of place of the OpenStreetMap extracts, after adwaita-icon-theme's symbolic icons) and
// SYMBOLS_FOLDER/orvandal.qbmp (the same pack as one strip of 16-bit icons with a transparency plane, described by
// "1|orvandal|w|h|names"), the friends list's status strip internal/FriendsStatus.png, the chat's bubble, status strip
// and loading picture (internal/chat_bubble.png, chat_messages_status.png, loadingImg.png) and the friends service's
// sounds sounds/*.wav. Every picture is drawn from simple shapes and every sound from plain tones, so the output is the
// same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "graphics/color.h"
#include "graphics/image_format.h"
#include "maps/image_plugins.h"
#include "../skin/adwaita_symbolic.h"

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
        // The logo of the profile graphs' style 4, stretched under the curve: a pale sky over two ranges
        // of hills. Wide and low like the band it fills; every pixel is ink (a BMP has no alpha).
        {"PimbraGraphs.bmp", 128, 32,
         [](double x, double y, TColorIG& c) {
             const double lejos = 14 + 6 * std::sin(x / 128.0 * 2 * M_PI * 1.5) + 2 * std::sin(x / 9.0);
             const double cerca = 22 + 5 * std::sin(x / 128.0 * 2 * M_PI + 1.0) + 1.5 * std::sin(x / 5.0);
             if (y >= cerca)
                 c = TColorIG(90, 140, 70);
             else if (y >= lejos)
                 c = TColorIG(150, 180, 130);
             else
                 c = TColorIG(int(200 + y), int(220 + y / 2), 250);
             return true;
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

// ---- Place kinds: one symbol for each kind of place the OpenStreetMap extracts name (amenity, tourism and
// shop values): a disc of the kind's family colour with a white rim and, in white, the Adwaita symbolic
// icon (adwaita-icon-theme) or the letter that stands for it. Rendered by the engine's SVG reader; a pixel
// is ink where the rendering is at least half opaque.

struct TSimboloLugar {
    const char* nombre; // the symbol's name: the OpenStreetMap value
    const char* icono;  // an Adwaita symbolic icon, or null for the letter
    const char* letra;  // drawn when there is no icon
    const char* color;  // the family's colour
};

// Families: food and drink orange, money and shops violet, lodging blue, transport dark blue, health red,
// sights and culture teal, public services grey-green, information blue.
constexpr TSimboloLugar kSimbolosLugar[] = {
    {"restaurant", "emoji-food", nullptr, "#D9682B"},
    {"fast_food", "emoji-food", nullptr, "#D9682B"},
    {"cafe", "emoji-food", nullptr, "#B5651D"},
    {"bar", "emoji-food", nullptr, "#B5651D"},
    {"pub", "emoji-food", nullptr, "#B5651D"},
    {"bank", nullptr, "\xE2\x82\xAC", "#7B4FA0"},
    {"shop", "emblem-favorite", nullptr, "#7B4FA0"},
    {"hotel", "go-home", nullptr, "#2F6DB5"},
    {"bus_station", "emoji-travel", nullptr, "#244E8A"},
    {"fuel", "emoji-travel", nullptr, "#244E8A"},
    {"hospital", nullptr, "H", "#C62828"},
    {"pharmacy", nullptr, "+", "#2E8B3A"},
    {"attraction", "starred", nullptr, "#00897B"},
    {"viewpoint", "view-reveal", nullptr, "#00897B"},
    {"museum", "image-x-generic", nullptr, "#00897B"},
    {"zoo", "emoji-nature", nullptr, "#00897B"},
    {"place_of_worship", "emoji-symbols", nullptr, "#5D6D5A"},
    {"townhall", "emoji-flags", nullptr, "#5D6D5A"},
    {"school", "accessories-dictionary", nullptr, "#5D6D5A"},
    {"police", "security-high", nullptr, "#3949AB"},
    {"post_office", "mail-unread", nullptr, "#5D6D5A"},
    {"information", "dialog-information", nullptr, "#1E88E5"},
};

std::string SvgLugar(const TSimboloLugar& s) {
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kIcono << "\" height=\"" << kIcono << "\">"
      << "<circle cx=\"12\" cy=\"12\" r=\"11\" fill=\"" << s.color << "\" stroke=\"#FFFFFF\" stroke-width=\"1.5\"/>";
    const std::string dibujo = s.icono ? adwaita::Simbolo(s.icono, "#FFFFFF") : std::string();
    if (!dibujo.empty())
        o << "<g transform=\"translate(5 5) scale(" << 14.0 / adwaita::kLado << ")\">" << dibujo << "</g>";
    else
        o << "<text x=\"12\" y=\"17\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"14\" "
             "text-anchor=\"middle\" fill=\"#FFFFFF\">"
          << (s.letra ? s.letra : "?") << "</text>";
    o << "</svg>";
    return o.str();
}

// The painter of a rendered picture: its colour where it is at least half opaque.
Pintor PintorSvg(const std::string& svg) {
    auto dib = std::make_shared<TDibIG>();
    DString error;
    std::unique_ptr<TPlugInImagen> lector = NuevoPlugInSvg();
    if (!lector->Lee(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), nullptr, *dib, error, nullptr) ||
        dib->Bits_Per_Pixel() != 32 || !dib->GetBits()) {
        std::fprintf(stderr, "orvan_make_symbols: a place symbol does not render: %s\n", error.c_str());
        return [](double, double, TColorIG&) { return false; };
    }
    return [dib](double x, double y, TColorIG& c) {
        const int ix = int(x), iy = int(y);
        if (ix < 0 || iy < 0 || ix >= dib->Width() || iy >= dib->AHeight()) return false;
        const uint8_t* p = dib->GetBits() + size_t(iy) * size_t(dib->LineSizeBytes()) + size_t(ix) * 4;
        c = TColorIG(p[2], p[1], p[0]);
        return p[3] >= 128;
    };
}

// The pack: the plain symbols, then one per place kind.
const std::vector<Dibujo>& SimbolosPaquete() {
    static const std::vector<Dibujo> d = [] {
        std::vector<Dibujo> todos = Simbolos();
        static std::vector<std::string> nombres; // the names the entries point at, kept for the program's life
        nombres.reserve(std::size(kSimbolosLugar));
        for (const TSimboloLugar& s : kSimbolosLugar) {
            nombres.push_back(std::string(s.nombre) + ".png");
            todos.push_back({nombres.back().c_str(), kIcono, kIcono, PintorSvg(SvgLugar(s))});
        }
        return todos;
    }();
    return d;
}

// The position-icon pack "movingmap": arrows pointing up (north), 32 x 32, a dark outline around a
// coloured body; -08 is the replay's green arrow. "arrow.bmp" is the plain fallback, drawn on magenta,
// the bottom-right colour that a BMP icon's reader makes transparent.
constexpr int kFlecha = 32;
bool EnFlecha(double x, double y, double margen) {
    // Tip at the top centre, two wings at the bottom corners and a notch in the middle of the base.
    return Triangulo(x, y, 16, 1 + margen, 29 - margen, 30 - margen * 0.6, 16, 23 - margen * 0.4) ||
           Triangulo(x, y, 16, 1 + margen, 16, 23 - margen * 0.4, 3 + margen, 30 - margen * 0.6);
}
Pintor Flecha(TColorIG cuerpo) {
    return [=](double x, double y, TColorIG& c) {
        if (!EnFlecha(x, y, 0)) return false;
        c = EnFlecha(x, y, 2.2) ? cuerpo : TColorIG(30, 30, 30);
        return true;
    };
}
const std::vector<Dibujo>& Flechas() {
    static const std::vector<Dibujo> d = {
        {"arrow-01.png", kFlecha, kFlecha, Flecha(TColorIG(220, 30, 30))},
        {"arrow-02.png", kFlecha, kFlecha, Flecha(TColorIG(30, 90, 220))},
        {"arrow-03.png", kFlecha, kFlecha, Flecha(TColorIG(250, 200, 0))},
        {"arrow-04.png", kFlecha, kFlecha, Flecha(TColorIG(240, 120, 0))},
        {"arrow-05.png", kFlecha, kFlecha, Flecha(TColorIG(150, 40, 190))},
        {"arrow-06.png", kFlecha, kFlecha, Flecha(TColorIG(0, 170, 190))},
        {"arrow-07.png", kFlecha, kFlecha, Flecha(TColorIG(240, 240, 240))},
        {"arrow-08.png", kFlecha, kFlecha, Flecha(TColorIG(20, 170, 40))},
        {"arrow.bmp", kFlecha, kFlecha,
         [](double x, double y, TColorIG& c) {
             if (!Flecha(TColorIG(0, 0, 0))(x, y, c)) c = TColorIG(255, 0, 255);
             return true;
         }},
    };
    return d;
}
// Drawn over a mobile without a fix: a red ring with a diagonal bar, 24 x 24.
const Dibujo kError{"error.png", 24, 24, [](double x, double y, TColorIG& c) {
                        c = TColorIG(230, 0, 0);
                        const bool anillo = Dentro(x, y, 12, 12, 11.5) && !Dentro(x, y, 12, 12, 8.5);
                        const bool barra = Dentro(x, y, 12, 12, 9) && std::fabs((x - 12) - (y - 12)) < 2.2;
                        return anillo || barra;
                    }};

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
    const auto& s = SimbolosPaquete();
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

// The friends list's status strip: ten 64 x 64 cells side by side, each a mark placed so that the marks
// can be laid over one another on a friend's picture (0: a head and shoulders, 1: mode M arrow top left,
// 2: mode H eye top right, 3: connected dot bottom right, 4: mode M off bar, 5: loading ring, 6: error
// cross, 7: two heads (a group), 8: alias tick bottom left, 9: favourite star top centre).
constexpr int kCeldaEstado = 32;
// The cells are drawn at twice that size: a list icon is a cell at scale 1, and its unread badge takes the
// right half of it (32 to 64 across).
constexpr int kLadoTiraEstado = 64;
bool EnCeldaEstado(int celda, double x, double y, TColorIG& c) {
    switch (celda) {
    case 0:
        c = TColorIG(120, 120, 140);
        return Dentro(x, y, 16, 11, 6) || (y > 19 && Dentro(x, y, 16, 32, 12));
    case 1:
        c = TColorIG(0, 150, 0);
        return Triangulo(x, y, 1, 1, 11, 1, 1, 11);
    case 2:
        c = TColorIG(0, 90, 200);
        return Dentro(x, y, 26, 6, 5) && !Dentro(x, y, 26, 6, 2.5);
    case 3:
        c = TColorIG(0, 200, 0);
        return Dentro(x, y, 26, 26, 5);
    case 4:
        c = TColorIG(200, 0, 0);
        return x >= 1 && x < 12 && y >= 4 && y < 7;
    case 5:
        c = TColorIG(255, 170, 0);
        return Dentro(x, y, 16, 16, 14) && !Dentro(x, y, 16, 16, 11);
    case 6:
        c = TColorIG(220, 0, 0);
        return std::fabs(x - y) < 2.5 || std::fabs(x + y - 32) < 2.5;
    case 7:
        c = TColorIG(120, 120, 140);
        return Dentro(x, y, 10, 12, 5) || Dentro(x, y, 22, 12, 5) || (y > 19 && Dentro(x, y, 16, 32, 13));
    case 8:
        c = TColorIG(0, 120, 200);
        return Triangulo(x, y, 1, 26, 4, 23, 5, 31) || Triangulo(x, y, 4, 29, 11, 21, 13, 23);
    default:
        c = TColorIG(255, 200, 0);
        return Triangulo(x, y, 16, 0, 21, 11, 11, 11) || Triangulo(x, y, 10, 6, 22, 6, 16, 12);
    }
}

// Within w/2 of the segment a-b.
bool Segmento(double x, double y, double ax, double ay, double bx, double by, double w) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= w * w / 4;
}

// Inside the rectangle [x0, x1) x [y0, y1) with corners rounded by r.
bool RectRedondo(double x, double y, double x0, double y0, double x1, double y1, double r) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return Dentro(x, y, cx, cy, r);
}

// The chat's speech bubble, 48 x 40: a rounded body from x = 12 with a tail at the bottom left. The chat
// cuts it as a nine-part frame with the borders left 20, top 8, right 8, bottom 15, so the tail stays
// inside the bottom-left part and the body's rounded corners inside the corner parts.
constexpr int kBurbujaAncho = 48, kBurbujaAlto = 40;
bool EnBurbuja(double x, double y, TColorIG& c) {
    auto cuerpo = [](double px, double py, double m) {
        return RectRedondo(px, py, 12 + m, m, kBurbujaAncho - m, kBurbujaAlto - m, 7 - m) ||
               Triangulo(px, py, 13, 26 + m, 13, 37 - m, 1 + 2 * m, kBurbujaAlto - 1 - m);
    };
    if (!cuerpo(x, y, 0)) return false;
    c = cuerpo(x, y, 1.5) ? TColorIG(236, 243, 250) : TColorIG(150, 170, 195);
    return true;
}

// The delivery status of the user's messages: five 24 x 24 cells side by side (0 not sent: a clock,
// 1 sent: a grey tick, 2 read: two blue ticks, 3 failed: a red exclamation mark, 4 delivered: two grey
// ticks).
constexpr int kCeldaChat = 24;
bool EnEstadoChat(int celda, double x, double y, TColorIG& c) {
    auto tick = [&](double dx) {
        return Segmento(x, y, 3 + dx, 13, 8 + dx, 18, 2.6) || Segmento(x, y, 8 + dx, 18, 17 + dx, 6, 2.6);
    };
    switch (celda) {
    case 0:
        c = TColorIG(140, 140, 140);
        return (Dentro(x, y, 12, 12, 10) && !Dentro(x, y, 12, 12, 8)) || Segmento(x, y, 12, 12, 12, 6, 2) ||
               Segmento(x, y, 12, 12, 16, 14, 2);
    case 1:
        c = TColorIG(140, 140, 140);
        return tick(2);
    case 2:
        c = TColorIG(30, 120, 230);
        return tick(0) || tick(6);
    case 3:
        c = TColorIG(220, 30, 30);
        if (!Dentro(x, y, 12, 12, 11)) return false;
        if ((x >= 10.5 && x < 13.5 && y >= 5 && y < 14) || Dentro(x, y, 12, 17.5, 1.8)) c = TColorIG(255, 255, 255);
        return true;
    default:
        c = TColorIG(140, 140, 140);
        return tick(0) || tick(6);
    }
}

// The picture shown while an attachment loads: an hourglass, 24 x 24.
const Dibujo kReloj{"loadingImg.png", 24, 24, [](double x, double y, TColorIG& c) {
                        c = TColorIG(90, 90, 110);
                        if ((y >= 2 && y < 4.5) || (y >= 19.5 && y < 22)) return x >= 5 && x < 19;
                        const bool vaso =
                            Triangulo(x, y, 7, 4.5, 17, 4.5, 12, 12) || Triangulo(x, y, 12, 12, 17, 19.5, 7, 19.5);
                        if (!vaso) return false;
                        const bool dentro = Triangulo(x, y, 8.8, 5.5, 15.2, 5.5, 12, 10.5) ||
                                            Triangulo(x, y, 12, 13.5, 15.2, 18.5, 8.8, 18.5);
                        if (dentro) c = (y > 15 || y < 7) ? TColorIG(230, 180, 60) : TColorIG(245, 245, 235);
                        return true;
                    }};

bool GuardaArteChat(const std::string& carpeta) {
    const Dibujo burbuja{"chat_bubble.png", kBurbujaAncho, kBurbujaAlto, EnBurbuja};
    const Dibujo estados{"chat_messages_status.png", kCeldaChat * 5, kCeldaChat, [](double x, double y, TColorIG& c) {
                             const int celda = int(x) / kCeldaChat;
                             return EnEstadoChat(celda, x - celda * kCeldaChat, y, c);
                         }};
    return GuardaPng(burbuja, carpeta + "/internal/chat_bubble.png") &&
           GuardaPng(estados, carpeta + "/internal/chat_messages_status.png") &&
           GuardaPng(kReloj, carpeta + "/internal/loadingImg.png");
}

bool GuardaTiraEstado(const std::string& path) {
    const Dibujo d{"FriendsStatus.png", kLadoTiraEstado * 10, kLadoTiraEstado, [](double x, double y, TColorIG& c) {
                       const int celda = int(x) / kLadoTiraEstado;
                       const double f = double(kCeldaEstado) / kLadoTiraEstado;
                       return EnCeldaEstado(celda, (x - celda * kLadoTiraEstado) * f, y * f, c);
                   }};
    return GuardaPng(d, path);
}

// The friends service's sounds: short tones as 16-bit mono PCM WAV at 22050 Hz, each a sequence of
// (frequency Hz, length ms) notes with a 5 ms fade at both ends, the same bytes on every run.
struct Nota {
    int hz, ms;
};
bool GuardaWav(const std::string& path, std::initializer_list<Nota> notas) {
    constexpr int kMuestras = 22050;
    std::vector<int16_t> pcm;
    for (const Nota& n : notas) {
        const int total = kMuestras * n.ms / 1000, fundido = kMuestras * 5 / 1000;
        for (int i = 0; i < total; i++) {
            double amp = 0.4;
            if (i < fundido) amp *= double(i) / fundido;
            if (total - i < fundido) amp *= double(total - i) / fundido;
            pcm.push_back(
                int16_t(std::lround(amp * 32767.0 * std::sin(2.0 * 3.14159265358979 * n.hz * i / kMuestras))));
        }
    }
    std::string b;
    auto u32 = [&b](uint32_t v) {
        for (int k = 0; k < 4; k++)
            b += char((v >> (8 * k)) & 0xFF);
    };
    auto u16 = [&b](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    const uint32_t datos = uint32_t(pcm.size() * 2);
    b += "RIFF";
    u32(36 + datos);
    b += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kMuestras);
    u32(kMuestras * 2);
    u16(2);
    u16(16);
    b += "data";
    u32(datos);
    for (int16_t v : pcm)
        u16(uint16_t(v));
    FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    if (f && std::fclose(f) != 0) return false;
    if (!ok) std::fprintf(stderr, "orvan_make_symbols: cannot write %s\n", path.c_str());
    return ok;
}

// The geocode symbol pack symbols/geocodes.zip: the marks the place lists draw by a place's kind, 24 x 24:
// a clock for a recent destination (Historic.png), a house for the home (Home.png) and a star for any
// other saved destination (favorites.png).
const std::vector<Dibujo>& SimbolosGeocodes() {
    static const std::vector<Dibujo> d = {
        {"Historic.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(40, 90, 160);
             const bool esfera = Dentro(x, y, 12, 12, 11) && !Dentro(x, y, 12, 12, 8.5);
             const bool agujas = Segmento(x, y, 12, 12, 12, 5.5, 2.2) || Segmento(x, y, 12, 12, 16.5, 14.5, 2.2);
             if (Dentro(x, y, 12, 12, 8.5) && !agujas) c = TColorIG(255, 255, 255);
             return Dentro(x, y, 12, 12, 11) || esfera;
         }},
        {"Home.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(200, 60, 40);
             if (Triangulo(x, y, 12, 2, 23, 12, 1, 12)) return true;
             c = TColorIG(240, 200, 80);
             const bool puerta = x >= 10 && x < 14 && y >= 16;
             return x >= 4 && x < 20 && y >= 12 && y < 23 && !puerta;
         }},
        {"favorites.png", kIcono, kIcono,
         [](double x, double y, TColorIG& c) {
             c = TColorIG(250, 190, 0);
             return Triangulo(x, y, 12, 1, 18.5, 19, 5.5, 19) || Triangulo(x, y, 1, 9, 23, 9, 12, 17) ||
                    Triangulo(x, y, 12, 13, 19.5, 23, 4.5, 23);
         }},
    };
    return d;
}

// The POI symbol pack symbols/poi_icons.zip, which the vector map writer embeds in its maps
// (tools/vectormap, osm_layers.txt names each point layer's symbol): 16 x 16 rounded squares in the colour
// of the symbol's family (food, lodging, sights, shops, services, health, transport, nature) with one or
// two white letters of a 3 x 5 pixel font drawn twice its size, or a small picture.
constexpr int kIconoPoi = 16;

// 3 x 5 glyphs, a row a string, "#" ink.
const char* const* Glifo(char c) {
    static const char* const kA[] = {"###", "#.#", "###", "#.#", "#.#"};
    static const char* const kB[] = {"##.", "#.#", "##.", "#.#", "##."};
    static const char* const kC[] = {"###", "#..", "#..", "#..", "###"};
    static const char* const kD[] = {"##.", "#.#", "#.#", "#.#", "##."};
    static const char* const kE[] = {"###", "#..", "##.", "#..", "###"};
    static const char* const kF[] = {"###", "#..", "##.", "#..", "#.."};
    static const char* const kG[] = {"###", "#..", "#.#", "#.#", "###"};
    static const char* const kH[] = {"#.#", "#.#", "###", "#.#", "#.#"};
    static const char* const kI[] = {"###", ".#.", ".#.", ".#.", "###"};
    static const char* const kK[] = {"#.#", "#.#", "##.", "#.#", "#.#"};
    static const char* const kL[] = {"#..", "#..", "#..", "#..", "###"};
    static const char* const kM[] = {"#.#", "###", "###", "#.#", "#.#"};
    static const char* const kN[] = {"##.", "#.#", "#.#", "#.#", "#.#"};
    static const char* const kO[] = {"###", "#.#", "#.#", "#.#", "###"};
    static const char* const kP[] = {"###", "#.#", "###", "#..", "#.."};
    static const char* const kR[] = {"###", "#.#", "##.", "#.#", "#.#"};
    static const char* const kS[] = {"###", "#..", "###", "..#", "###"};
    static const char* const kT[] = {"###", ".#.", ".#.", ".#.", ".#."};
    static const char* const kU[] = {"#.#", "#.#", "#.#", "#.#", "###"};
    static const char* const kV[] = {"#.#", "#.#", "#.#", "#.#", ".#."};
    static const char* const kW[] = {"#.#", "#.#", "###", "###", "#.#"};
    static const char* const kZ[] = {"###", "..#", ".#.", "#..", "###"};
    static const char* const kDolar[] = {".##", "##.", ".#.", ".##", "##."};
    static const char* const kMas[] = {"...", ".#.", "###", ".#.", "..."};
    static const char* const kI_[] = {".#.", "...", ".#.", ".#.", ".#."};
    switch (c) {
    case 'A':
        return kA;
    case 'B':
        return kB;
    case 'C':
        return kC;
    case 'D':
        return kD;
    case 'E':
        return kE;
    case 'F':
        return kF;
    case 'G':
        return kG;
    case 'H':
        return kH;
    case 'I':
        return kI;
    case 'K':
        return kK;
    case 'L':
        return kL;
    case 'M':
        return kM;
    case 'N':
        return kN;
    case 'O':
        return kO;
    case 'P':
        return kP;
    case 'R':
        return kR;
    case 'S':
        return kS;
    case 'T':
        return kT;
    case 'U':
        return kU;
    case 'V':
        return kV;
    case 'W':
        return kW;
    case 'Z':
        return kZ;
    case '$':
        return kDolar;
    case '+':
        return kMas;
    case 'i':
        return kI_;
    default:
        return nullptr;
    }
}

// Whether the pixel is ink of the text, centred in the icon at twice the font's size.
bool EnTexto(double x, double y, const char* texto) {
    const int n = int(std::strlen(texto));
    const int ancho = n * 6 + (n - 1) * 2;
    const int ix = int(std::floor(x)) - (kIconoPoi - ancho) / 2, iy = int(std::floor(y)) - 3;
    if (ix < 0 || iy < 0 || iy >= 10) return false;
    const int letra = ix / 8, col = (ix % 8) / 2;
    if (letra >= n || ix % 8 >= 6) return false;
    const char* const* g = Glifo(texto[letra]);
    return g && g[iy / 2][col] == '#';
}

Pintor IconoPoi(TColorIG fondo, const char* texto) {
    return [=](double x, double y, TColorIG& c) {
        // The square's rounded corners: a corner pixel is left out.
        const bool esquina = (x < 2 || x >= kIconoPoi - 2) && (y < 2 || y >= kIconoPoi - 2) &&
                             !Dentro(x, y, std::clamp(x, 2.0, kIconoPoi - 2.0), std::clamp(y, 2.0, kIconoPoi - 2.0), 2);
        if (esquina) return false;
        c = EnTexto(x, y, texto) ? TColorIG(255, 255, 255) : fondo;
        return true;
    };
}

const std::vector<Dibujo>& SimbolosPoi() {
    const TColorIG comida(214, 110, 30), alojamiento(30, 90, 190), visitas(140, 90, 40), tiendas(140, 60, 160),
        servicios(60, 90, 120), salud(200, 30, 30), transporte(20, 130, 150), naturaleza(40, 110, 50);
    static const std::vector<Dibujo> d = {
        {"restaurant.png", kIconoPoi, kIconoPoi, IconoPoi(comida, "R")},
        {"cafe.png", kIconoPoi, kIconoPoi, IconoPoi(comida, "C")},
        {"fast_food.png", kIconoPoi, kIconoPoi, IconoPoi(comida, "FF")},
        {"bar.png", kIconoPoi, kIconoPoi, IconoPoi(comida, "B")},
        {"pub.png", kIconoPoi, kIconoPoi, IconoPoi(comida, "PB")},
        {"ice_cream.png", kIconoPoi, kIconoPoi, IconoPoi(comida, "I")},
        {"hotel.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "H")},
        {"hostel.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "HS")},
        {"guest_house.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "G")},
        {"motel.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "M")},
        {"camp_site.png", kIconoPoi, kIconoPoi,
         [=](double x, double y, TColorIG& c) {
             const bool tienda = Triangulo(x, y, 8, 2, 14, 13, 2, 13) && !Triangulo(x, y, 8, 8, 10, 13, 6, 13);
             c = tienda ? TColorIG(255, 255, 255) : alojamiento;
             return true;
         }},
        {"caravan_site.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "CV")},
        {"alpine_hut.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "AH")},
        {"wilderness_hut.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "WH")},
        {"shelter.png", kIconoPoi, kIconoPoi, IconoPoi(alojamiento, "SH")},
        {"attraction.png", kIconoPoi, kIconoPoi,
         [=](double x, double y, TColorIG& c) {
             const bool estrella = Triangulo(x, y, 8, 1, 12.5, 13, 3.5, 13) || Triangulo(x, y, 2, 5.5, 14, 5.5, 8, 14);
             c = estrella ? TColorIG(250, 200, 40) : visitas;
             return true;
         }},
        {"museum.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "M")},
        {"viewpoint.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "V")},
        {"information.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "i")},
        {"zoo.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "Z")},
        {"castle.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "CA")},
        {"monument.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "MN")},
        {"place_of_worship.png", kIconoPoi, kIconoPoi,
         [=](double x, double y, TColorIG& c) {
             c = (x >= 7 && x < 9 && y >= 3 && y < 14) || (x >= 4 && x < 12 && y >= 6 && y < 8)
                     ? TColorIG(255, 255, 255)
                     : visitas;
             return true;
         }},
        {"theatre.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "T")},
        {"cinema.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "CI")},
        {"library.png", kIconoPoi, kIconoPoi, IconoPoi(visitas, "L")},
        {"pharmacy.png", kIconoPoi, kIconoPoi, IconoPoi(TColorIG(30, 150, 60), "+")},
        {"supermarket.png", kIconoPoi, kIconoPoi, IconoPoi(tiendas, "SM")},
        {"convenience.png", kIconoPoi, kIconoPoi, IconoPoi(tiendas, "C")},
        {"bakery.png", kIconoPoi, kIconoPoi, IconoPoi(tiendas, "B")},
        {"clothes.png", kIconoPoi, kIconoPoi, IconoPoi(tiendas, "CL")},
        {"marketplace.png", kIconoPoi, kIconoPoi, IconoPoi(tiendas, "MK")},
        {"shop.png", kIconoPoi, kIconoPoi, IconoPoi(tiendas, "S")},
        {"fuel.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "F")},
        {"charging_station.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "EV")},
        {"bank.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "$")},
        {"atm.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "A$")},
        {"post_office.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "PO")},
        {"toilets.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "WC")},
        {"drinking_water.png", kIconoPoi, kIconoPoi, IconoPoi(transporte, "DW")},
        {"police.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "PL")},
        {"townhall.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "TH")},
        {"fire_station.png", kIconoPoi, kIconoPoi, IconoPoi(salud, "FS")},
        {"parking.png", kIconoPoi, kIconoPoi, IconoPoi(TColorIG(20, 60, 200), "P")},
        {"bus_station.png", kIconoPoi, kIconoPoi, IconoPoi(transporte, "BS")},
        {"bus_stop.png", kIconoPoi, kIconoPoi, IconoPoi(transporte, "B")},
        {"station.png", kIconoPoi, kIconoPoi, IconoPoi(transporte, "ST")},
        {"school.png", kIconoPoi, kIconoPoi, IconoPoi(servicios, "SC")},
        {"hospital.png", kIconoPoi, kIconoPoi, IconoPoi(salud, "H")},
        {"doctors.png", kIconoPoi, kIconoPoi, IconoPoi(salud, "DR")},
        {"peak.png", kIconoPoi, kIconoPoi,
         [=](double x, double y, TColorIG& c) {
             c = TColorIG(110, 70, 30);
             return Triangulo(x, y, 8, 2, 15, 14, 1, 14);
         }},
        {"saddle.png", kIconoPoi, kIconoPoi, IconoPoi(naturaleza, "S")},
        {"spring.png", kIconoPoi, kIconoPoi, IconoPoi(TColorIG(40, 120, 210), "SP")},
        {"waterfall.png", kIconoPoi, kIconoPoi, IconoPoi(TColorIG(40, 120, 210), "W")},
        {"cave_entrance.png", kIconoPoi, kIconoPoi, IconoPoi(naturaleza, "CV")},
    };
    return d;
}

// Draws the pack's files in a working folder and zips them as name.zip in the folder.
bool GuardaPaquete(const std::string& carpeta, const char* nombre, const std::vector<Dibujo>& dibujos) {
    const std::string trabajo = carpeta + "/internal/." + nombre;
    VectorS<DString> nombres;
    VectorS<TStringNomFitx> fuentes;
    bool ok = true;
    for (const Dibujo& d : dibujos) {
        std::string path = trabajo + "_" + d.nombre;
        DString n(d.nombre);
        TStringNomFitx f(path.c_str());
        nombres.Inserta(&n);
        fuentes.Inserta(&f);
        if (!GuardaPng(d, path)) {
            ok = false;
            break;
        }
    }
    const std::string zip = carpeta + "/" + nombre + ".zip";
    ok = ok && Enzipa_Ficheros(TStringNomFitx(zip.c_str()), nombres, fuentes);
    for (int i = 0; i < fuentes.Count(); i++)
        std::remove(fuentes[i]->c_str());
    if (!ok) std::fprintf(stderr, "orvan_make_symbols: cannot write %s\n", zip.c_str());
    return ok;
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
    if (!GuardaTiraEstado(carpeta + "/internal/FriendsStatus.png")) return 1;
    if (!GuardaArteChat(carpeta)) return 1;
    if (!GuardaPng(kError, carpeta + "/internal/error.png")) return 1;
    {
        const std::string trabajo = carpeta + "/internal/.movingmap";
        VectorS<DString> nombres;
        VectorS<TStringNomFitx> fuentes;
        for (const Dibujo& d : Flechas()) {
            std::string path = trabajo + "_" + d.nombre;
            if (!GuardaPng(d, path)) return 1;
            DString n(d.nombre);
            TStringNomFitx f(path.c_str());
            nombres.Inserta(&n);
            fuentes.Inserta(&f);
        }
        const bool ok = Enzipa_Ficheros(TStringNomFitx((carpeta + "/movingmap.zip").c_str()), nombres, fuentes);
        for (int i = 0; i < fuentes.Count(); i++)
            std::remove(fuentes[i]->c_str());
        if (!ok) {
            std::fprintf(stderr, "orvan_make_symbols: cannot write %s/movingmap.zip\n", carpeta.c_str());
            return 1;
        }
    }
    if (!GuardaPaquete(carpeta, "geocodes", SimbolosGeocodes())) return 1;
    if (!GuardaPaquete(carpeta, "poi_icons", SimbolosPoi())) return 1;
    if (!GuardaWav(carpeta + "/sounds/soundNewMessage.wav", {{880, 90}, {1320, 120}}) ||
        !GuardaWav(carpeta + "/sounds/soundMessageReaded.wav", {{660, 70}}) ||
        !GuardaWav(carpeta + "/sounds/soundNewFriendOn.wav", {{523, 80}, {659, 80}, {784, 140}}))
        return 1;
    // The pack's PNG files are made in a working folder and zipped.
    const std::string trabajo = carpeta + "/internal/.orvandal";
    VectorS<DString> nombres;
    VectorS<TStringNomFitx> fuentes;
    for (const Dibujo& d : SimbolosPaquete()) {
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
