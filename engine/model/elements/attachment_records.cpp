// The one-line attachment record and the line forms built on it, as the track, waypoint and IGC readers
// and writers store attachments: a path, a detail flag and, after "1", kind, aux and a text with
// ",", CR, LF, "%" and '"' written as "%" and two hexadecimal digits; a path holding a comma or a quote is
// written between quotes, its quotes doubled.
//
//   path[#fragment],0
//   path[#fragment],1,kind,aux,text
//   "A " / "a " + record                     track point lines (first / second owner)
//   "LXOV     TTA" / "LXOV     TRA" + record  IGC L records (first / second owner)
//   "ROZURORURAVA" + record                   IGC L records of older files, read only
#include <cctype>
#include "base/quoted_fields.h"
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/elements/attachments.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// The prefixes are compared over exactly kLargoPrefijoIgc characters and then skipped, so each of
// the three must stay 12 long, the five spaces in the first two included.
constexpr const char* kIgcPrimero = "LXOV     TTA";
constexpr const char* kIgcSegundo = "LXOV     TRA";
constexpr const char* kIgcAntiguo = "ROZURORURAVA";
constexpr size_t kLargoPrefijoIgc = 12;
// Words a record is split into at most: the text keeps any further commas only when escaped.
constexpr int kMaxPalabras = 20;

std::string Barras(std::string p) {
    for (auto& c : p)
        if (c == '\\') c = '/';
    return p;
}

bool Absoluta(const std::string& p) {
    return !p.empty() && (p[0] == '/' || p[0] == '\\');
}

bool Web(const std::string& p) {
    return p.rfind("http://", 0) == 0 || p.rfind("https://", 0) == 0;
}

// The closing slash is kept, so a file name can be appended directly: "/maps/day/t.trk" gives
// "/maps/day/". A name without a folder gives an empty string, which Texto_Registro takes as
// having no folder to be relative to.
std::string Carpeta(const std::string& fichero) {
    const std::string f = Barras(fichero);
    const size_t b = f.rfind('/');
    return b == std::string::npos ? std::string() : f.substr(0, b + 1);
}

std::string SoloNombre(const std::string& p) {
    const std::string f = Barras(p);
    const size_t b = f.rfind('/');
    return b == std::string::npos ? f : f.substr(b + 1);
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; small letters count too. The
// cast to unsigned char is needed because toupper is undefined for negative values.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

std::string Recorta(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

} // namespace

void TFitxCont::Texto_Registro(DString& salida, const char* fichero_escrito) const {
    std::string path = Nombre().c_str();
    const std::string carpeta = Carpeta(fichero_escrito ? fichero_escrito : "");
    // A path below the folder of the file being written is stored relative to it, so both can be
    // moved together: beside "/maps/day/t.trk", "/maps/day/img/a.jpg" becomes "img/a.jpg". Barras
    // swaps characters one for one, so the folder's length also fits the path as it was spelled.
    // Other paths have their known folders replaced by macros.
    if (!carpeta.empty() && Barras(path).rfind(carpeta, 0) == 0) {
        path = path.substr(carpeta.size());
    } else {
        TStringNomFitx n(path.c_str());
        Config().EncodeFolderMacros(n);
        path = n.c_str();
    }
    // The fragment joins the path before quoting, so a comma or quote inside it is protected as
    // well.
    if (!fragmento.IsEmpty()) path += std::string("#") + fragmento.c_str();
    salida << CampoEntrecomillado(path).c_str();
    if (texto.IsEmpty() && tipo == 0) {
        salida << ",0";
        return;
    }
    salida << ",1," << int(tipo) << "," << int(aux) << ",";
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = texto.c_str(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The characters escaped are those that would split the record, end the line or be taken
        // for a quote, plus "%" itself so that reading can undo it. A comma is 0x2C: the high half
        // gives 2 and the low half 12, so "%2C" is written.
        if (c == ',' || c == '\r' || c == '\n' || c == '%' || c == '"') {
            const char e[4] = {'%', kHex[c >> 4], kHex[c & 15], 0};
            salida << e;
        } else {
            const char e[2] = {char(c), 0};
            salida << e;
        }
    }
}

void TContenedor::Escribe_Lineas(DString& salida, bool primero, const char* fichero_escrito, const TFitxCont* extra) {
    EscribeLineasCon(salida, primero ? "A " : "a ", fichero_escrito, extra);
}

void TContenedor::Escribe_Lineas_IGC(DString& salida, bool primero, const char* fichero_escrito,
                                     const TFitxCont* extra) {
    EscribeLineasCon(salida, primero ? kIgcPrimero : kIgcSegundo, fichero_escrito, extra);
}

void TContenedor::EscribeLineasCon(DString& salida, const char* prefijo, const char* fichero_escrito,
                                   const TFitxCont* extra) {
    bool primera = true;
    auto linea = [&](const TFitxCont& a) {
        // The line break goes before each line but the first, so the output neither starts nor
        // ends with one; the caller separates it from what surrounds it.
        if (!primera) salida << "\r\n";
        primera = false;
        salida << prefijo;
        a.Texto_Registro(salida, fichero_escrito);
    };
    // The extra attachment comes first although it is not in the list, and it counts as the first
    // line for the line breaks.
    if (extra) linea(*extra);
    for (int i = 0; i < adjuntos.Count(); ++i)
        linea(*adjuntos[i]);
}

bool TContenedor::Lee_Linea_IGC(const char* linea) {
    if (linea == nullptr) return false;
    const size_t n = std::strlen(linea);
    size_t largo = 0;
    // The length is tested first, so a short line falls through to the two-character prefixes, and
    // a line with none of the prefixes is refused before any attachment is made.
    if (n >= kLargoPrefijoIgc && (std::strncmp(linea, kIgcAntiguo, kLargoPrefijoIgc) == 0 ||
                                  std::strncmp(linea, kIgcSegundo, kLargoPrefijoIgc) == 0 ||
                                  std::strncmp(linea, kIgcPrimero, kLargoPrefijoIgc) == 0))
        largo = kLargoPrefijoIgc;
    else if (n >= 2 && (std::strncmp(linea, "A ", 2) == 0 || std::strncmp(linea, "a ", 2) == 0))
        largo = 2;
    else
        return false;
    std::string resto(linea + largo);
    // The line may still carry its ending, which would otherwise become part of the last word,
    // either the text or the detail flag.
    const size_t cr = resto.find('\r');
    if (cr != std::string::npos) resto.erase(cr, 1);
    const size_t lf = resto.find('\n');
    if (lf != std::string::npos) resto.erase(lf, 1);
    return Lee_Registro(resto.c_str());
}

bool TContenedor::Lee_Registro(const char* registro) {
    VectorS<DString> palabras(kMaxPalabras, 10);
    DString(registro ? registro : "").Separa_En_Palabras(",", palabras, kMaxPalabras, true);
    // Words past the end read as empty, so a record cut short is still accepted with the details
    // it has.
    auto palabra = [&](int i) { return i < palabras.Count() ? std::string(palabras[i]->c_str()) : std::string(); };
    // The attachment is added before the rest is parsed, so even an empty record leaves one, with
    // an empty name. Kind 0 lets Calcula_Tipos classify it later unless the record gives a kind.
    TFitxCont* a = Anyade_Fichero(CampoSinComillas(Recorta(palabra(0))).c_str(), nullptr, 0);
    TStringNomFitx path(a->Nombre().c_str());
    Localiza_Fichero(path);
    std::string p = path.c_str();
    // The detail flag decides whether kind, aux and text are read at all; a missing flag or one
    // that is not a number counts as 0.
    if (palabras.Count() >= 2 && std::atoi(palabra(1).c_str()) > 0) {
        if (palabras.Count() >= 3) a->tipo = std::atoi(palabra(2).c_str());
        if (palabras.Count() >= 4) a->aux = std::atoi(palabra(3).c_str());
        if (palabras.Count() >= 5) {
            const std::string t = palabra(4);
            std::string d;
            for (size_t i = 0; i < t.size(); ++i) {
                // Undoes the escaping of Texto_Registro: "%2C" gives 2 * 16 + 12 = 44, the comma.
                // A "%" without two hexadecimal digits after it is kept as plain text, so
                // unescaped text survives.
                if (t[i] == '%' && i + 2 < t.size() && Hex(t[i + 1]) >= 0 && Hex(t[i + 2]) >= 0) {
                    d += char(Hex(t[i + 1]) * 16 + Hex(t[i + 2]));
                    i += 2;
                } else {
                    d += t[i];
                }
            }
            a->texto = d.c_str();
        }
    }
    const size_t almohadilla = p.find('#');
    // The name is cut at the first "#": "doc.htm#top" leaves the name "doc.htm" and the fragment
    // "top". A leading "#" is taken as part of the name, since cutting there would leave no name.
    if (p.size() >= 3 && p[0] != '#' && almohadilla != std::string::npos) {
        a->fragmento = p.substr(almohadilla + 1).c_str();
        p.erase(almohadilla);
    }
    a->SetNombre(TStringNomFitx(p.c_str()));
    return true;
}

void TContenedor::Localiza_Fichero(TStringNomFitx& path) const {
    const std::string p = path.c_str();
    // Empty names, web addresses and absolute paths that exist are left alone. The rest are looked
    // up, and a name that is found nowhere stays unchanged.
    if (p.empty() || Web(p) || (Absoluta(p) && orvan_platform::PathExists(Barras(p).c_str()))) return;
    const TElementoGPS* persistente = GetPadre() ? GetPadre()->GetPersistentElem() : nullptr;
    if (persistente != nullptr) {
        const std::string fichero = persistente->Nombre().c_str();
        if (Absoluta(fichero)) {
            // An absolute path that no longer exists is tried by its bare name beside the owner's
            // file, while a relative one keeps its subfolders. With the owner in "/data/r.wpt",
            // "/old/x/p.jpg" is tried as "/data/p.jpg" and "img/p.jpg" as "/data/img/p.jpg".
            const std::string candidato = Carpeta(fichero) + (Absoluta(p) ? SoloNombre(p) : Barras(p));
            if (orvan_platform::PathExists(candidato.c_str())) {
                path = TStringNomFitx(candidato.c_str());
                return;
            }
        }
    }
    // A proximity symbol is named bare: the symbol's picture file stands for it.
    if (const TDibIG* simbolo = CacheBMP::GetSymbol(p.c_str(), true))
        if (simbolo->nombre.strlen() > 0) path = simbolo->nombre;
}

bool TContenedor::Lee_Columnas_Ozi(const VectorS<DString>& columnas) {
    // Columns of the OziExplorer waypoint layout, counted from 1.
    constexpr int kColumnaFichero = 22;      // file attachment name
    constexpr int kColumnaFicheroAviso = 23; // proximity file attachment name
    constexpr int kColumnaSimboloAviso = 24; // proximity symbol name
    constexpr int kAuxFichero = 5;
    // Columns are counted from 1 and the vector from 0, so column 22 is element 21. Rows with
    // fewer columns give empty strings, which add no attachment.
    auto columna = [&](int n) { return n - 1 < columnas.Count() ? Recorta(columnas[n - 1]->c_str()) : std::string(); };
    const std::string simbolo = columna(kColumnaSimboloAviso);
    if (!simbolo.empty()) {
        // Only the symbol is resolved to a file here; the names in the two file columns are stored
        // as read.
        TStringNomFitx path(simbolo.c_str());
        Localiza_Fichero(path);
        Anyade_Fichero(path.c_str(), nullptr, 0);
    }
    const std::string aviso = columna(kColumnaFicheroAviso);
    if (!aviso.empty()) Anyade_Fichero(aviso.c_str(), nullptr, 0);
    const std::string fichero = columna(kColumnaFichero);
    if (!fichero.empty()) Anyade_Fichero(fichero.c_str(), nullptr, 0)->aux = kAuxFichero;
    // The answer covers the whole container, so attachments present before the call also make it
    // true.
    return adjuntos.Count() > 0;
}
