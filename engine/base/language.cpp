// Language definitions and their sections: registration, loading (cache first, then the language file),
// lookups with the "_???_" fallback, references in braces, variant tags, the language mask and the
// keyboard layouts. The file reader is in language_file.cpp, the cache in language_cache.cpp.
#include "base/language.h"

#include <string>

#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/system_helpers.h"

namespace {

// Handed out when a section without an owner is asked for a missing text.
const DString& FallbackSinDueno() {
    // Callers receive a reference, so the text has to outlive the call; the static is built on
    // first use, which the language makes thread-safe.
    static const DString fallback(TIdiomaDef::kTextoDesconocido);
    return fallback;
}

constexpr const char* kBotonesWindows[TIdiomaWindows::kNumBotones] = {
    "&Aceptar",   "&Cancelar", "&Nuevo",    "&Modificar", "&Cerrar",   "&Copiar",  "&Eliminar", "&Si",           "&No",
    "&Siguiente", "&Atras",    "&Terminar", "&Parar",     "&Explorar", "&Agregar", "&Quitar",   "SelectUnselect"};

const char16_t kTecladosIncorporados[] =
    u"#7894561230+-|!0123456789-.,\\;=?!()\\/%$#@_+|@ABCDEFGHIJKLMNOPQRSTUVWXYZ|@QWERTYUIOP ASDFGHJKL "
    u"ZXCVBNM|@AZERTYUIOP QSDFGHJKLM WXCVBN";

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lines

TIdiomaLinea::TIdiomaLinea(const char* text, TIdiomaSeccion& section) : texto(text) {
    // The section takes over the object, so a line built this way must come from new. Its number
    // is its position in the list, so the order of construction fixes the text numbers.
    section.lineas.Inserta(this);
}

// A tag is "<c/body>", where c is a variant digit or '/' for the default. With variant 2,
// "<1/uno><2/dos><//otro>" first loses "<1/uno>", then "<2/dos>" becomes "dos", and the default is
// dropped because a variant was taken: "dos" remains. The default therefore has to stand after the
// numbered tags.
void TIdiomaLinea::Sustituye_SubIdioma(int variant_a, int variant_b) {
    if (texto.strchr('<') < 0) return;
    std::string s = texto.c_str();
    bool taken = false;
    size_t pos = 0;
    for (;;) {
        size_t open = s.find('<', pos);
        if (open == std::string::npos) break;
        // A '<' without a '/' two characters further on is ordinary text and stays.
        if (open + 2 >= s.size() || s[open + 2] != '/') {
            pos = open + 1;
            continue;
        }
        size_t close = s.find('>', open + 3);
        if (close == std::string::npos) break;
        const char c = s[open + 1];
        const bool is_default = c == '/';
        const int number = is_default ? -1 : c - '0';
        std::string out = s.substr(0, open);
        // Once a numbered variant is taken, later tags lose their bodies too, even with a matching
        // number. A negative variant_b is left out of the comparison.
        if (!taken && (is_default || number == variant_a || (variant_b >= 0 && number == variant_b))) {
            out += s.substr(open + 3, close - open - 3);
            if (!is_default) taken = true;
        }
        out += s.substr(close + 1);
        s.swap(out);
        // The body taken is scanned again: a tag may hold tags.
        pos = open;
    }
    texto = s.c_str();
}

// ---------------------------------------------------------------------------------------------------
// Sections

TIdiomaSeccion::TIdiomaSeccion(const char* name, char letter) : nombre(name), letra(letter) {}

// The reference points into the section and holds only while its texts are not replaced. An
// unknown number is reported through the owner, which may open a message box; use Texto where a
// missing text is expected.
const DString& TIdiomaSeccion::operator[](int n) const {
    if (Existe(n)) return lineas[n]->d_str();
    Error_Idioma(n);
    return owner ? owner->Texto_Desconocido() : FallbackSinDueno();
}

const char* TIdiomaSeccion::Texto(int n) const {
    return Existe(n) ? lineas[n]->cc_str() : nullptr;
}

void TIdiomaSeccion::Modifica_Linea(int n, const char* text) {
    if (!Existe(n)) {
        Error_Idioma(n);
        return;
    }
    // The code page is read before the new text goes in and put back afterwards, so the line keeps
    // it whatever the assignment does.
    int cp = lineas[n]->d_str().GetCodepage();
    lineas[n]->Set(text);
    lineas[n]->d_str().SetCodepage(cp);
}

void TIdiomaSeccion::SetCodepage(int cp) {
    for (int i = 0; i < lineas.Count(); ++i)
        lineas[i]->d_str().SetCodepage(cp);
}

void TIdiomaSeccion::Error_Idioma(int n) const {
    // A section that was never registered has nobody to report to, and the error is dropped.
    if (!owner) return;
    DString e("Error in IDIOMA.DEF. ");
    e << letra << n;
    owner->Error_Idioma(e.c_str());
}

TIdiomaIdiomas::TIdiomaIdiomas() : TIdiomaSeccion("Idiomas", 'A') {}

const char16_t* TIdiomaIdiomas::GetKeyboard() {
    if (teclados.IsEmpty()) return TIdiomaDef::GetStaticCountryKeyboard();
    // Converted once and kept, so the returned pointer stays usable between calls. After a change
    // of teclados, teclados_utf16 must be reset or the old layouts are still returned.
    if (!teclados_utf16) teclados_utf16 = std::make_unique<DUString>(teclados.c_str(), -1, teclados.GetCodepage());
    return teclados_utf16->c_str();
}

// Only the names are emptied; the lines stay, so language numbers and the count do not shift. With
// four languages and mask "101", languages 0 and 2 keep their names while 1 and 3 lose them.
void TIdiomaIdiomas::Activa_Idiomas(const char* mask) {
    const int n = mask ? static_cast<int>(std::char_traits<char>::length(mask)) : 0;
    if (n == 0) return;
    for (int i = 0; i < lineas.Count(); ++i)
        if (i >= n || mask[i] != '1') lineas[i]->d_str().Vacia();
}

TIdiomaWindows::TIdiomaWindows() : TIdiomaSeccion("Windows", 'B') {
    // Each line adds itself to the section in its constructor, so the array position becomes the
    // button number.
    for (const char* t : kBotonesWindows)
        new TIdiomaLinea(t, *this);
}

void TMacrosIdiomaDef::Anyade(const char* name, const char* replacement) {
    for (int i = 0; i < Count(); ++i) {
        TMacroIdiomaDef* m = (*this)[i];
        if (m->nombre == name) {
            m->texto = replacement;
            return;
        }
    }
    Inserta(new TMacroIdiomaDef{DString(name), DString(replacement)});
}

// ---------------------------------------------------------------------------------------------------
// The definition

TIdiomaDef::TIdiomaDef(const char* file_name)
    : secciones(10, 5, false), fichero(file_name), nombre_fichero(file_name) {}

// The sections of a subclass are members of it and already destroyed when this runs, so the
// pointers may only be dropped, not followed or deleted.
TIdiomaDef::~TIdiomaDef() {
    secciones.Vacia(false);
}

// Only stores the choice. The texts change at the next Lee, which uses these variants to resolve
// the tags.
bool TIdiomaDef::Init2(int language, DString& /*error*/, int variant_a, int variant_b) {
    idioma = language;
    variante_a = variant_a;
    variante_b = variant_b;
    return true;
}

const char* TIdiomaDef::NomCurtIdioma2(int /*language*/) {
    return "XX";
}

void TIdiomaDef::Revisa_Macros(TMacrosIdiomaDef& /*macros*/) {}

void TIdiomaDef::Error_Idioma(const char* text) {
    RegistraComun(text, false);
    if (error_mostrado) return;
    // Set before the box opens, so that an error raised while it is showing is logged without
    // opening a second box.
    error_mostrado = true;
    MessageBoxStr(ventana, text, "Idioma", 0);
}

// The order of registration matters: Seccion(char) finds a section by its position and does not
// look at the letter stored in it. The section must live as long as lookups through this
// definition go on.
void TIdiomaDef::secciones_Anyade(TIdiomaSeccion& section) {
    secciones.Inserta(&section);
    section.owner = this;
}

// The new number is stored before loading and stays even if the load fails; the failure is only
// logged, and callers get no result.
void TIdiomaDef::Cambia_Idioma(int language) {
    idioma = language;
    DString error;
    if (!Lee(error, false)) {
        DString e("Language change failed: ");
        e << error;
        RegistraComun(e.c_str(), true);
    }
}

void TIdiomaDef::Cambia_Idioma(int language, const char* mask) {
    Cambia_Idioma(language);
    // Applied after the load, because loading brings in the language names that the mask has to
    // empty.
    idiomas.Activa_Idiomas(mask);
}

const char* TIdiomaDef::Nombre_Idioma(int n) const {
    const char* t = idiomas.Texto(n);
    return t ? t : "";
}

const char16_t* TIdiomaDef::GetStaticCountryKeyboard() {
    return kTecladosIncorporados;
}

// The letter is an offset from 'A': 'C' gives position 2, the third registered section. Lower-case
// letters and '#' fall outside and give null unless enough sections are registered to reach them.
TIdiomaSeccion* TIdiomaDef::Seccion(char letter) const {
    const int i = letter - 'A';
    return i >= 0 && i < secciones.Count() ? secciones[i] : nullptr;
}

TIdiomaSeccion* TIdiomaDef::Seccion(const char* title) const {
    if (!title) return nullptr;
    for (int i = 0; i < secciones.Count(); ++i)
        if (CDString(secciones[i]->Nombre()) == title) return secciones[i];
    return nullptr;
}

void TIdiomaDef::Pon_Carpeta(const char* folder) {
    carpeta = folder ? folder : "";
}

// The file is placed first, then the cache is tried, and only if that fails is the language file
// read. A cache hit returns before the macro and variant steps, so the cache has to hold texts
// that have been through them.
bool TIdiomaDef::Lee(DString& error, bool first) {
    // Placed afresh at every load: the definition of the whole process follows the folders it is given.
    fichero = nombre_fichero;
    if (!carpeta.IsEmpty())
        fichero.Set_Path_y_Fitx(carpeta.c_str(), nombre_fichero.nom_fitx_ext());
    else if (!fichero.Path_Absoluto())
        fichero.Set_Path_Exe();
    const bool existe = TFitxUtils::Verifica_Existencia_Archivo(fichero);
    if (Lee_Fast(!existe)) return true;
    TFicheroIdioma file;
    if (!file.Abre(fichero, error)) return false;
    bool ok = false;
    // Whatever a section throws is turned into a message in error, so the file is closed below in
    // each case. Sections read before the failure keep their new texts.
    try {
        for (int i = 0; i < secciones.Count(); ++i)
            secciones[i]->Lee(file, idioma, first);
        Sustituye_Macros();
        Sustituye_SubIdioma();
        ok = true;
    } catch (const DString& e) {
        error = e;
    } catch (const char* e) {
        error = e;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Error en IDIOMA.DEF";
    }
    file.Cierra();
    // The cache is written only after a complete read, so a load broken off halfway does not reach
    // it. The result is true only if that write succeeds too.
    return ok && Grava_Fast(error);
}

void TIdiomaDef::Sustituye_SubIdioma() {
    for (int s = 0; s < secciones.Count(); ++s) {
        TIdiomaSeccion* sec = secciones[s];
        for (int i = 0; i < sec->lineas.Count(); ++i)
            sec->lineas[i]->Sustituye_SubIdioma(variante_a, variante_b);
    }
}

void TIdiomaDef::Sustituye_Macros() {
    TMacrosIdiomaDef macros;
    Revisa_Macros(macros);
}

// With language 3, "{#}" becomes "3", and "{B1}" becomes text 1 of the second section. The first
// reference that cannot be resolved ends the work: it and the text behind it stay as they are,
// while replacements already made are kept.
void TIdiomaDef::Sustituye_Id_Idioma(DString& text) const {
    if (text.strchr('{') < 0) return;
    std::string s = text.c_str();
    size_t from_open = 0;
    size_t from_close = 0;
    bool changed = false;
    // The limit ends texts that refer to themselves, since inserted text is searched again and
    // could otherwise go on without end.
    for (int done = 0; done < kMaxSustituciones; ++done) {
        const size_t open = s.find('{', from_open);
        const size_t close = s.find('}', from_close);
        if (open == std::string::npos || close == std::string::npos || close < open) break;
        std::string replacement;
        if (s[open + 1] == '#') {
            replacement = std::to_string(idioma);
        } else {
            const TIdiomaSeccion* sec = close > open + 1 ? Seccion(s[open + 1]) : nullptr;
            if (!sec) break;
            const int n = CDString(s.substr(open + 2, close - open - 2).c_str()).atoi();
            const char* t = sec->Texto(n);
            if (!t) break;
            replacement = t;
        }
        s.replace(open, close - open + 1, replacement);
        changed = true;
        // The inserted text is searched again: it may hold references of its own.
        from_open = from_close = open;
    }
    if (changed) text = s.c_str();
}

// Returns the section's own text without copying, so the pointer holds only until that text is
// replaced. It looks at the first reference alone, does not resolve references inside the result
// and does not handle "{#}".
const char* TIdiomaDef::Sustituye_Id_Idioma_Fast(const DString& text) const {
    const int open = text.strchr('{');
    const int close = text.strchr('}');
    // Rejecting "{}" also keeps the length close - open - 2 below from becoming negative and
    // turning into a huge size.
    if (open < 0 || close < 0 || close < open || close == open + 1) return nullptr;
    const TIdiomaSeccion* sec = Seccion(text[open + 1]);
    if (!sec) return nullptr;
    std::string number(text.c_str() + open + 2, static_cast<size_t>(close - open - 2));
    return sec->Texto(CDString(number.c_str()).atoi());
}
