// Road signposts and lane icons of the next manoeuvre: TSignPostPaint lays out and draws a signpost
// text (road number plates, prefixed texts, small signpost symbols, several lines); the lane icon of a
// lane code letter comes from "icons_lanes.zip". The map page's signpost and lane controls keep one
// painter each; the engine facade hands the lane icons on.
#pragma once

#include <string>
#include <vector>

#include "base/dstring.h"
#include "graphics/color.h"
#include "graphics/gdi_objects.h"
#include "graphics/screen_types.h"

class IDC;
class TDibIG;

// Signpost text: parts after "~" continue the line, parts after "@" or "#" start a new one; a part's
// first character is its type when it is a digit or a letter "B" to "J", else the whole part is plain
// text ("B12~Main St": a plate "12", then "Main St"):
//   "6" the symbol "signpost" + content (drawn as text when missing)   "4" text after language text 320
//   "B" dark green plate   "C" light blue   "D" light red   (white letters)
//   "E" orange plate   "F" yellow   "G"-"J" white   (black letters)   any other: plain text
//
// Copyable; the user-interface thread only (the font it creates belongs to the drawing context's thread).
class TSignPostPaint {
public:
    // The warning raised once when a lane icon is missing.
    static constexpr int kWarningIconoCarril = 48001;
    static constexpr const char* kPackCarriles = "icons_lanes.zip";

    struct TParte {
        char separador = 0; // '~' or '@' before the part; 0 for the first
        std::string texto;  // type character and content
    };

    // Prepares the layout; nothing when text and icon are those of the last call. Answers the drawn
    // icon height.
    int NewSignPost(IDC& dc, const char* texto, TDibIG* icono, int tam_fuente, bool negrita, TColorIG color,
                    int max_lineas, int espacio_lineas);
    // Draws the prepared signpost with its top-left corner at p.
    void Pinta(IDC& dc, const TPointIG& p, bool translucido, bool caja, int tam_fuente, bool negrita, TColorIG color,
               int max_lineas, int espacio_lineas);
    // The lane icon of a lane code letter, none when it is missing (warned once for the program).
    static TDibIG* GetDibLaneInfoChar(char letra);
    // Test only: forgets that a lane icon was missing.
    static void OlvidaIconoCarrilPerdido();
    // The lane icon's file name of a letter: "li-" + the lower-case letter (+ "S" for "A"-"Z") + ".png".
    static std::string NombreIconoCarril(char letra);
    // A plain text (a street's name) as a signpost part: a text whose first character would be read as the
    // part's type ("Boulevard", "Calle", "12 Rue") gets the plain type "1" in front, so that it is drawn as
    // it stands and not as a plate of the rest; any other text stays as it is.
    static std::string ParteLlana(const std::string& texto);

    const TSizeIG& Tamanyo() const { return tamanyo; }
    const std::vector<TParte>& Partes() const { return partes; }

private:
    // Whether the part's first character is its type.
    static bool TieneTipo(const TParte& p);
    // A part's text as drawn (type "4" gets its prefix).
    std::string TextoParte(const TParte& p) const;
    // The signpost symbol of a type "6" part; null when there is none.
    static TDibIG* Simbolo(const TParte& p);

    bool fuente_creada = false;
    TDibIG* icono = nullptr; // not owned
    DString texto_preparado;
    std::vector<TParte> partes;
    TSizeIG tamanyo{0, 0};
    TSizeIG icono_fuente{0, 0};
    TSizeIG icono_pintado{0, 0};
    int alto_base = 0;
    TFontIG fuente;
    bool hecho = false; // a layout was prepared
};
