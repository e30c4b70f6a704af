// The program's rich-text markup: HTML pages and fragments turned into it (text and attachment viewers)
// and the first web link of a chat message marked in it (chat bubbles). The caret and selection tracker
// that the text renderer consults while drawing it is TCursorTTF (graphics/text_cursor.h).
//
// A rich text begins with the marker "\rorarazudodir;" and holds codes of the form backslash, name,
// optional colon and argument, semicolon ("\b;", "\color:#FF0000;", "\image:a.png|40|30;"); the code
// "\\;" stands for a backslash.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"

class TItemXML;

// The first code of every rich text.
inline constexpr const char* kMarcaTextoEnriquecido = "\\rorarazudodir;";

// Converts a source (an HTML file, an HTML fragment or plain text) into rich text. A short-lived local
// made on one source; one thread.
class TConversorTextoEnriquecido {
public:
    // Reads a "txt", "htm", "html" or "xhtml" file; the HTML ones are converted, and the image sources of
    // the result point into the file's folder. An HTML file that is not well-formed gives the reader's
    // message as the text; a file that cannot be opened, and other extensions, give an empty text.
    explicit TConversorTextoEnriquecido(const TStringNomFitx& fichero);
    // Converts a text; one that is not well-formed comes back as plain text with its tags removed.
    TConversorTextoEnriquecido(const DString& texto, int32_t valor1, int32_t valor2);
    TConversorTextoEnriquecido(const TConversorTextoEnriquecido&) = delete;
    TConversorTextoEnriquecido& operator=(const TConversorTextoEnriquecido&) = delete;

    // The result ("" when empty).
    const char* Texto() const { return texto.c_str(); }

    // Marks the first web link ("http://", else "https://", else "www.", up to the next blank, CR, LF or
    // tab) of a chat text: out is the rich text with the link underlined in blue, link the link; true.
    // Without a link: false and out the text unchanged. The text of a peer is shown as typed: backslashes
    // are written as "\\;" in the rich text, and a text that already begins with the marker becomes rich
    // text that shows that marker rather than obeying it.
    static bool Marca_Enlace_Texto(const char* in, DString& out, DString& link);

    bool convertido = false;
    DString error;
    VectorS<DString> imagenes{0, 10}; // stays empty in this system
    DString texto;
    int32_t valores[4] = {-1, -1, -1, -1}; // the text constructor keeps its two integers in the last two

private:
    // Image state of one IMG element.
    struct TImagen {
        bool fuente = false;
        bool izquierda = false;
        int32_t ancho = 0;
        int32_t alto = 0;
    };

    void Convierte(bool texto_plano_si_falla);
    void Convierte_Item(const TItemXML& item);
    void Convierte_Atributo(const TItemXML& atributo, bool imagen, TImagen& estado, DString& cierre);
    void Pon_Path_Imagenes(const TStringNomFitx& fichero);
};
