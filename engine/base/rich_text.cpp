// HTML to rich text through the XML tree, and chat link marking.
#include "base/rich_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/xml.h"

namespace {

// Font size steps of the heading elements H1 to H6.
constexpr int kPasosTitulo[6] = {24, 20, 14, 10, 4, 2};
// Each step of a SIZE attribute is three steps of the markup.
constexpr int kPasosPorTamanyo = 3;
// The normal size of HTML's SIZE scale.
constexpr int kTamanyoNormal = 3;
// Larger SIZE values are taken as this one: the attribute comes from outside and every step is a byte.
constexpr int kTamanyoMaximo = 100;

// Changes ASCII letters alone, whatever the locale, so names compare without regard to case and
// other bytes pass through. Null gives an empty string.
std::string Mayusculas(const char* s) {
    std::string r = s ? s : "";
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// One sign per step: '+' and 3 give a fontsize code with three plus signs. n must not be negative,
// as the cast would make it a huge length.
std::string Signos(char signo, int n) {
    return std::string("\\fontsize:") + std::string(static_cast<size_t>(n), signo) + ";";
}

// The text as the rich-text renderer shows it verbatim: each backslash written as the code "\\;".
void AnyadeLiteral(std::string& out, const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\\')
            out += "\\\\;";
        else
            out += s[i];
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Conversion

TConversorTextoEnriquecido::TConversorTextoEnriquecido(const TStringNomFitx& fichero) {
    // The extension decides: HTML is converted, txt is read as it stands, and any other file
    // leaves the text unread.
    const bool html = fichero.es_extension("htm") || fichero.es_extension("html") || fichero.es_extension("xhtml");
    if (!html && !fichero.es_extension("txt")) return;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto)) return;
    f.Lee_Todo_Str(texto);
    f.Cierra();
    // If the parse fails, the text becomes the parser's message instead of the file's source.
    if (html) Convierte(false);
    // Also covers a txt file that already holds marked rich text.
    if (texto.StartsWith(kMarcaTextoEnriquecido)) Pon_Path_Imagenes(fichero);
}

TConversorTextoEnriquecido::TConversorTextoEnriquecido(const DString& t, int32_t valor1, int32_t valor2) : texto(t) {
    valores[2] = valor1;
    valores[3] = valor2;
    // Here a failed parse falls back to Html_A_Texto on the given text, so the caller's content is
    // not replaced by an error message.
    Convierte(true);
}

void TConversorTextoEnriquecido::Convierte(bool texto_plano_si_falla) {
    TParserXML parser;
    parser.mantiene_texto_mixto = true;
    TItemXML raiz;
    DString mensaje;
    bool ok = parser.Lee_String(texto.c_str(), raiz, &mensaje);
    // A fragment parses with its own element as root, for instance B. It is parsed again inside an
    // HTML element, after the tree of the first attempt is emptied. A text that failed the first
    // parse is not retried.
    if (ok && Mayusculas(raiz.nom.c_str()) != "HTML") {
        raiz.Vacia();
        DString envuelto("<html>");
        envuelto << texto << "</html>";
        mensaje.Vacia();
        ok = parser.Lee_String(envuelto.c_str(), raiz, &mensaje);
    }
    convertido = ok;
    if (!ok) {
        error = mensaje;
        if (texto_plano_si_falla)
            Html_A_Texto(texto);
        else
            texto = mensaje;
        return;
    }
    // From here texto is the output: the source is already in the tree, and Convierte_Item appends
    // after the mark.
    texto = kMarcaTextoEnriquecido;
    Convierte_Item(raiz);
}

// Appends one element and, recursively, its children: opening code, attribute codes and children
// in item order, the element's value, then the closing codes. Elements without a case below, such
// as HTML itself, add no code of their own, but their attributes and content are still converted.
void TConversorTextoEnriquecido::Convierte_Item(const TItemXML& item) {
    const std::string nombre = Mayusculas(item.nom.c_str());
    std::string apertura, cierre;
    bool imagen = false;
    if (nombre.size() == 2 && nombre[0] == 'H' && nombre[1] >= '1' && nombre[1] <= '6') {
        // H3 has index 2, so 14 plus signs open it and 14 minus signs close it, followed by a line
        // break.
        const int pasos = kPasosTitulo[nombre[1] - '1'];
        apertura = Signos('+', pasos);
        cierre = Signos('-', pasos) + "\\n;";
    } else if (nombre == "B" || nombre == "STRONG") {
        apertura = "\\b;";
        cierre = "\\-b;";
    } else if (nombre == "I" || nombre == "EM") {
        apertura = "\\i;";
        cierre = "\\-i;";
    } else if (nombre == "U") {
        apertura = "\\u;";
        cierre = "\\-u;";
    } else if (nombre == "P") {
        // The first paragraph gets no break before it, as texto still holds the mark alone.
        // Between two paragraphs there are two breaks, the end of one and the start of the next.
        if (!texto.is_null() && texto != kMarcaTextoEnriquecido) apertura = "\\n;";
        cierre = "\\n;";
    } else if (nombre == "IMG") {
        // The code stays open while the attributes add the source and sizes; the semicolon after
        // the loop ends it.
        apertura = "\\image:";
        imagen = true;
    }
    texto << apertura.c_str();

    DString cierre_atributos;
    TImagen estado;
    bool con_atributos = false;
    for (int k = 0; k < item.Numero_Items(); ++k) {
        const TItemXML& hijo = item.Item(k);
        // Attributes arrive as items among the children. Their codes are written when met, so they
        // affect what comes later in the list.
        if (hijo.de_atributo) {
            Convierte_Atributo(hijo, imagen, estado, cierre_atributos);
            con_atributos = true;
        } else {
            Convierte_Item(hijo);
        }
    }
    if (imagen) {
        if (con_atributos) {
            // The size is written when there is a source and both measures are positive; one
            // measure alone is dropped.
            if (estado.fuente && estado.ancho > 0 && estado.alto > 0)
                texto << "|" << estado.ancho << "|" << estado.alto;
            if (estado.fuente && estado.izquierda) {
                // Empty width and height keep "left" in its place: a.png with 40 by 30 gives
                // a.png|40|30|left, and without a size a.png|||left.
                if (estado.ancho <= 0 || estado.alto <= 0) texto << "||";
                texto << "|left";
            }
        }
        // Always ended, so that an image without attributes does not swallow the text after it.
        texto << ";";
    }
    if (!item.valor.is_null()) texto << item.valor;
    // Closes in reverse of the opening: the attributes' codes first, then the element's.
    texto << cierre_atributos << cierre.c_str();
}

void TConversorTextoEnriquecido::Convierte_Atributo(const TItemXML& atributo, bool imagen, TImagen& estado,
                                                    DString& cierre) {
    const std::string nombre = Mayusculas(atributo.nom.c_str());
    const DString& valor = atributo.valor;
    // Puts the new closing code before the earlier ones, so the last opened closes first: COLOR
    // and then SIZE end with the fontsize reset followed by the color reset.
    auto cierra_con = [&cierre](const char* t) {
        DString nuevo(t);
        nuevo << cierre;
        cierre = nuevo;
    };
    if (imagen) {
        if (nombre == "ALIGN") {
            if (Mayusculas(valor.c_str()) == "LEFT") estado.izquierda = true;
        } else if (nombre == "SRC") {
            // The source goes straight into the open image code, while the other attributes wait
            // in estado; their order in the element therefore does not matter.
            texto << valor;
            estado.fuente = true;
        } else if (nombre == "WIDTH") {
            estado.ancho = valor.atoi();
        } else if (nombre == "HEIGHT") {
            estado.alto = valor.atoi();
        }
        // Keeps an image's ALIGN from being taken as paragraph alignment below.
        return;
    }
    if (nombre == "COLOR") {
        texto << "\\color:" << valor << ";";
        cierra_con("\\color:reset;");
    } else if (nombre == "BACKGROUND") {
        texto << "\\bgcolor:" << valor << ";";
        cierra_con("\\bgcolor:reset;");
    } else if (nombre == "ALIGN") {
        const std::string v = Mayusculas(valor.c_str());
        const char* codigo = v == "CENTER"    ? "\\center;"
                             : v == "RIGHT"   ? "\\right;"
                             : v == "LEFT"    ? "\\left;"
                             : v == "JUSTIFY" ? "\\justify;"
                                              : nullptr;
        // An unknown alignment writes nothing, and so adds no closing code either.
        if (codigo) {
            texto << codigo;
            cierra_con("\\left;");
        }
    } else if (nombre == "SIZE") {
        const char* v = valor.c_str();
        // 64 bits, so that neither the sign change nor the subtraction of the normal size can
        // overflow on an extreme 32-bit value.
        int64_t n;
        // A signed SIZE is relative and an unsigned one is measured from 3. "5" gives 2 and so 6
        // plus signs, "-1" gives 3 minus signs, and "3" gives no code at all.
        if (v[0] == '+' || v[0] == '-')
            n = (v[0] == '-' ? -1 : 1) * int64_t(CDString(v + 1).atoi());
        else
            n = int64_t(valor.atoi()) - kTamanyoNormal;
        // Limits the code to 300 signs.
        n = std::clamp<int64_t>(n, -kTamanyoMaximo, kTamanyoMaximo);
        const int pasos = static_cast<int>(kPasosPorTamanyo * (n < 0 ? -n : n));
        if (pasos > 0) {
            texto << Signos(n > 0 ? '+' : '-', pasos).c_str();
            cierra_con("\\fontsize:reset;");
        }
    }
}

// Puts the document's folder before the image names, which are taken as relative to it. It must
// run after the conversion, since it looks for the image codes that this writes.
void TConversorTextoEnriquecido::Pon_Path_Imagenes(const TStringNomFitx& fichero) {
    DString prefijo("\\image:");
    prefijo << fichero.npath() << TStringNomFitx::DirCarac();
    texto.Sustituye("\\image:", prefijo.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Chat links

bool TConversorTextoEnriquecido::Marca_Enlace_Texto(const char* in, DString& out, DString& link) {
    // Works on its own copy, so in may point into the text of out or link, which are overwritten
    // below.
    const std::string s = in ? in : "";
    link.Vacia();
    size_t inicio = s.find("http://");
    if (inicio == std::string::npos) inicio = s.find("https://");
    if (inicio == std::string::npos) inicio = s.find("www.");
    // A typed text that begins with the mark would be read as rich text, so it too goes through
    // the literal path.
    const bool marcado = s.compare(0, std::strlen(kMarcaTextoEnriquecido), kMarcaTextoEnriquecido) == 0;
    if (inicio == std::string::npos && !marcado) {
        out = s.c_str();
        return false;
    }
    // A peer's text is shown as typed: its backslashes cannot open codes of their own.
    std::string r = kMarcaTextoEnriquecido;
    if (inicio == std::string::npos) {
        // Returns true with an empty link: the text is marked up but has nothing to open.
        AnyadeLiteral(r, s.data(), s.size());
    } else {
        // The link runs to the next blank, tab or line end, or to the end of the text; punctuation
        // directly after it is included.
        size_t fin = s.find_first_of(" \r\n\t", inicio);
        if (fin == std::string::npos) fin = s.size();
        // The link is handed out as typed, while its displayed copy has the backslashes coded.
        link = s.substr(inicio, fin - inicio).c_str();
        AnyadeLiteral(r, s.data(), inicio);
        r += "\\u;\\color:#0000FF;";
        AnyadeLiteral(r, s.data() + inicio, fin - inicio);
        r += "\\-u;\\color:reset;";
        AnyadeLiteral(r, s.data() + fin, s.size() - fin);
    }
    out = r.c_str();
    return true;
}
