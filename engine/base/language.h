// Language texts: the language file "idioma.def" (every language side by side, UTF-16LE), its binary
// cache "idioma.fst", the numbered text sections and the resolution of "{H835}"-style references and
// variant tags. The program's own definition with its 26 sections is in program_language.h.
#pragma once

#include <cstdint>
#include <memory>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/dustring.h"
#include "base/file_name.h"
#include "base/vectors.h"

class TIdiomaDef;
class TIdiomaSeccion;
class TFicheroIdioma;

// One text of a section, in the code page of the language after loading.
class TIdiomaLinea {
public:
    TIdiomaLinea() = default;
    // Appends the new line to the section (which owns it) with the given text.
    TIdiomaLinea(const char* text, TIdiomaSeccion& section);
    virtual ~TIdiomaLinea() = default;
    TIdiomaLinea(const TIdiomaLinea&) = default;
    TIdiomaLinea& operator=(const TIdiomaLinea&) = default;
    TIdiomaLinea(TIdiomaLinea&&) noexcept = default;
    TIdiomaLinea& operator=(TIdiomaLinea&&) noexcept = default;

    const char* cc_str() const { return texto.c_str(); }
    operator const char*() const { return texto.c_str(); }
    const DString& d_str() const { return texto; }
    DString& d_str() { return texto; }
    void Set(const char* text) { texto = text; }
    // Replaces every occurrence of old_text.
    void Sustituye(const char* old_text, const char* new_text) { texto.Sustituye(old_text, new_text); }
    // Reads one entry of the language file: the text of language n (see language_file.cpp).
    void Lee(TFicheroIdioma& file, int language);
    // Keeps only the body of the variant tag that matches a or b (b < 0: none), else of the default tag.
    void Sustituye_SubIdioma(int variant_a, int variant_b);

private:
    DString texto;
};

// One section of language texts, indexed by text number. Sections are members of a language
// definition and registered with it; the owner gives the fallback text and hears of errors. Texts are
// replaced only by a load or Modifica_Linea (on the thread that loads); lookups may come from any thread.
class TIdiomaSeccion {
public:
    TIdiomaSeccion(const char* name, char letter);
    virtual ~TIdiomaSeccion() = default;
    TIdiomaSeccion(const TIdiomaSeccion&) = delete;
    TIdiomaSeccion& operator=(const TIdiomaSeccion&) = delete;

    // Reads the section from the file: title, "numero=" and the entries (language n).
    virtual void Lee(TFicheroIdioma& file, int language, bool first);
    void Lee_Titulo(TFicheroIdioma& file);

    // Text n; for an unknown number the error goes to the owner and the owner's fallback is returned.
    const DString& operator[](int n) const;
    // Text n or null, without any report.
    const char* Texto(int n) const;
    bool Existe(int n) const { return n >= 0 && n < lineas.Count(); }
    int Numero() const { return lineas.Count(); }
    // Replaces text n; an unknown number is reported.
    void Modifica_Linea(int n, const char* text);
    // Marks every text as being in code page cp without converting.
    void SetCodepage(int cp);
    // Reports an unknown text number ("Error in IDIOMA.DEF. " letter number) to the owner.
    void Error_Idioma(int n) const;

    const char* Nombre() const { return nombre; }
    char Letra() const { return letra; }
    TIdiomaDef* Owner() const { return owner; }

    VectorQ<TIdiomaLinea> lineas;

private:
    friend class TIdiomaDef;
    const char* nombre; // not owned
    char letra;
    TIdiomaDef* owner = nullptr;
};

// Section "Idiomas" ('A'): the list of languages (their display names as texts) and what the file
// says of the current one.
class TIdiomaIdiomas : public TIdiomaSeccion {
public:
    TIdiomaIdiomas();
    ~TIdiomaIdiomas() override = default;

    void Lee(TFicheroIdioma& file, int language, bool first) override;
    // The keyboard layouts of the language (UTF-16), or the built-in ones when it names none.
    const char16_t* GetKeyboard();
    // mask: one character per language; a language whose character is not '1' (or lies past the mask)
    // loses its display name. An empty mask changes nothing.
    void Activa_Idiomas(const char* mask);

    DString nombre_corto{"eng"};
    int32_t codepage = 0;
    int32_t codepage_forzada = 0; // 0 = none
    bool derecha_a_izquierda = false;
    DString teclados; // keyboard layouts, UTF-8

private:
    friend class TIdiomaDef;
    std::unique_ptr<DUString> teclados_utf16;
};

// Section "Windows" ('B'): the 17 texts of the standard dialog buttons, present before any load.
class TIdiomaWindows : public TIdiomaSeccion {
public:
    static constexpr int kNumBotones = 17;
    TIdiomaWindows();
    ~TIdiomaWindows() override = default;
    // Button text i (0 "&Aceptar" ... 16 "SelectUnselect").
    const char* Boton(int i) const { return Texto(i) ? Texto(i) : ""; }
};

// Section "Printer" ('C').
class TIdiomaPrinter : public TIdiomaSeccion {
public:
    TIdiomaPrinter() : TIdiomaSeccion("Printer", 'C') {}
};

// A text macro (name, replacement).
struct TMacroIdiomaDef {
    DString nombre;
    DString texto;
};

// Owning list of text macros.
class TMacrosIdiomaDef : public VectorP<TMacroIdiomaDef> {
public:
    TMacrosIdiomaDef() : VectorP<TMacroIdiomaDef>(20, 20, true) {}
    // Replaces the replacement of the macro with that name (exact), or appends a new one.
    void Anyade(const char* name, const char* replacement);
};

// The language file: a TFicheroZVK read as UTF-16 lines (language_file.cpp). One per load.
class TFicheroIdioma : public TFicheroZVK {
public:
    static constexpr int kMaxUnidadesLinea = 2000; // the line buffer; one unit less is kept
    TFicheroIdioma();
    ~TFicheroIdioma() override;

    // Opens for binary reading and checks the byte-order mark FF FE.
    bool Abre(const TStringNomFitx& path, DString& error);
    // The next non-empty line, converted into line's code page; false at the end of the file.
    // void_empty: a line "VOID" comes back empty.
    bool Lee_Linea(DString& line, bool void_empty = true);
    TFicheroIdioma& operator>>(DString& line);
    // A line given back: the next Lee_Linea delivers it again, whole.
    void Unget(const char* line);
    // The text of language n of the entry that starts here, up to its "FINIDIOMA".
    void Lee_Texto(DString& text, int language);

    bool utf16 = false;
    int32_t lineas_leidas = 0; // lines delivered, for the error messages

private:
    bool LeeUnidad(char16_t& u);

    std::unique_ptr<char16_t[]> buffer; // the line being read
    std::unique_ptr<uint8_t[]> bloque;  // bytes read ahead from the file
    int32_t bloque_pos = 0;
    int32_t bloque_fin = 0;
    bool fin = false;
    bool hay_devuelta = false;
    DString devuelta;
};

// A language definition: the texts of one language of a language file, in registered sections. The
// subclass owns the sections as members, registers them (the languages section first) and loads.
// Loading and changing the language run on one thread; lookups of loaded texts from any thread.
class TIdiomaDef {
public:
    static constexpr const char* kTextoDesconocido = "_???_";
    // Replacements one reference resolution may make; a text that refers to itself stops there.
    static constexpr int kMaxSustituciones = 256;

    explicit TIdiomaDef(const char* file_name);
    virtual ~TIdiomaDef();
    TIdiomaDef(const TIdiomaDef&) = delete;
    TIdiomaDef& operator=(const TIdiomaDef&) = delete;

    virtual bool Init2(int language, DString& error, int variant_a, int variant_b);
    // Loads the texts of the current language: the cache when it matches, else the language file.
    virtual bool Lee(DString& error, bool first);
    virtual const char* NomCurtIdioma2(int language);
    virtual void Revisa_Macros(TMacrosIdiomaDef& macros);
    // Logs the error and shows the first of the run in a message box.
    virtual void Error_Idioma(const char* text);

    void secciones_Anyade(TIdiomaSeccion& section);
    void Cambia_Idioma(int language);
    void Cambia_Idioma(int language, const char* mask);
    const char* Nombre_Idioma(int n) const;
    int Numero_Idiomas() const { return idiomas.Numero(); }
    bool IsRightToLeft() const { return idiomas.derecha_a_izquierda; }
    const char16_t* GetKeyboard() { return idiomas.GetKeyboard(); }
    static const char16_t* GetStaticCountryKeyboard();
    void Set_hWnd(void* window) { ventana = window; }

    // Resolves every "{Xnnn}" reference (and "{#}", the language number) in text, in place.
    void Sustituye_Id_Idioma(DString& text) const;
    // The text the first reference of text names, or null.
    const char* Sustituye_Id_Idioma_Fast(const DString& text) const;
    void Sustituye_SubIdioma();
    void Sustituye_Macros();
    bool Loaded() const { return secciones.Count() > 0; }
    void Fin() { secciones.Vacia(false); }

    // The section of a reference letter ('A' first), or null.
    TIdiomaSeccion* Seccion(char letter) const;
    // The registered section with that title, or null.
    TIdiomaSeccion* Seccion(const char* title) const;
    const DString& Texto_Desconocido() const { return desconocido; }
    int Idioma() const { return idioma; }
    // The language file of the last load.
    const TStringNomFitx& Fichero() const { return fichero; }
    // Where the cache of this definition lives (the application-data folder).
    TStringNomFitx Fichero_Fast() const;
    // One folder that holds both the language file and its cache, in place of the program folder and
    // the application-data folder; empty returns to those. Tests and fuzz targets keep their language
    // files apart with it.
    void Pon_Carpeta(const char* folder);

    TIdiomaIdiomas idiomas;

protected:
    VectorP<TIdiomaSeccion> secciones;
    int32_t variante_a = 0;
    int32_t variante_b = -1;
    int32_t idioma = 0;
    TStringNomFitx fichero;
    DString desconocido{kTextoDesconocido};

private:
    bool Lee_Fast(bool force);
    bool Grava_Fast(DString& error);
    // The check value of the language file kept in the cache (0 when it cannot be read).
    uint32_t Firma_Fichero() const;

    TStringNomFitx nombre_fichero; // as given: a relative name is placed in the folder at every load
    DString carpeta;               // Pon_Carpeta's folder, or empty
    void* ventana = nullptr;
    bool error_mostrado = false;
};
