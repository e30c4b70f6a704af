// TStringNomFitx: the value type of every file name, folder name and path of the engine, with the
// text operations on its parts and a few file-system queries. Used by the file classes, the settings,
// the log and, through the exported class, by the application program.
//
// Separators: '/' is the one we produce (DirCarac); '\' is accepted wherever a separator is read, so
// names written on the handheld ("\Storage Card\maps\x.rmap") keep working. A member of a container
// (zip or pack) is "archive!/member" (or "archive!\member").
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TStringNomFitx {
public:
    TStringNomFitx() = default;
    TStringNomFitx(const char* text) : nom(text) {}
    TStringNomFitx(bool, const char* text) : nom(text) {}
    TStringNomFitx(const TStringNomFitx& other) = default;
    TStringNomFitx& operator=(const TStringNomFitx& other);
    TStringNomFitx& operator=(const char* text);
    ~TStringNomFitx() = default;

    void Set_nom_total(const char* text) { *this = text; }
    const char* nom_total() const { return nom.c_str(); }
    const char* c_str() const { return nom.c_str(); }
    int strlen() const { return nom.strlen(); }
    operator const DString&() const { return nom; }
    void Vacia();

    // The separator we produce.
    static char DirCarac() { return '/'; }
    // True for both separators we read.
    static bool EsSeparador(char c) { return c == '/' || c == '\\'; }

    // Parts of the value.
    DString npath() const;
    DString npath(char sep) const;
    const char* nom_fitx_ext() const; // points into the value
    DString nom_fitx_sinext() const;
    const char* extension() const; // points into the value
    DString extension_intermedia() const;
    DString MainFile() const;
    const char* SubFile() const; // points into the value
    DString Obten_Unidad() const;
    DString ExtensionInet() const;
    bool es_extension(const char* e) const;
    bool es_extension_intermedia(const char* e) const;
    TStringNomFitx Obten_Carpeta() const;
    void Separa_Path_Fitx(DString& folder, DString& name) const;
    bool Separa_Carpeta_Padre_y_Esta(TStringNomFitx& parent, DString& name);
    int GetDepthLevel() const;
    int Obten_Num_Carpetas() const;

    // Changing the value.
    void Set_Path_y_Fitx(const char* folder, const char* name);
    void Set_Path(const char* folder);
    void Set_nom_fitx_ext(const char* name);
    void Set_nom_fitx_sinext(const char* base);
    void StrcatNom(const char* text);
    void Cambia_Ext(const char* e);
    void Elimina_Ultima_Extension();
    void Anyade_Ext_sinohay(const char* e);
    void Anyade_dir_sinotiene(const char* folder);
    void Set_Final_Slash();
    void Quita_Final_Slash();
    TStringNomFitx& operator<<(char c);
    TStringNomFitx& operator<<(const char* text);
    // Both turn every separator into the one this system uses.
    void Arregla_dir_carac();
    void Set_dir_carac_win() { Arregla_dir_carac(); }
    void Set_dir_carac_linux();
    void Filtra_Path_Special_Chars(int start);
    void Separa_Parametros(DString& params);

    // Relative and absolute paths.
    bool Path_Absoluto() const;
    TStringNomFitx& cd(const char* part, bool keep_name);
    void Set_Path_del_Fitx(const TStringNomFitx& base);
    void Simplifica_Path_DirsDoblePuntos();
    bool Es_Archivo_Hijo(const TStringNomFitx& other, int& len) const;
    bool Resta_Path(const char* folder);
    bool Quita_Path_ifposible(const TStringNomFitx& other);

    // Drives and volumes.
    char Obten_Unidad_c() const;
    DString Obten_Unidad_Typo() const;
    DString Obten_Unidad_Formateada(bool whole) const;
    void Quita_Unidad_Formateada();
    int Len_Unidad_Formateada() const;
    void Set_Path_Volume(DString volume);
    bool es_dir_raiz() const;

    // URLs.
    bool Es_URL_http() const;
    void Codifica_file_url();
    void Descodifica_file_url();

    // Comparisons: case-insensitive, one trailing separator ignored.
    bool operator==(const TStringNomFitx& other) const;
    bool operator!=(const TStringNomFitx& other) const { return !(*this == other); }
    bool operator<(const TStringNomFitx& other) const;
    bool Igual_A(const TStringNomFitx& other, bool exact) const;

    // File system.
    bool Verifica_Existencia_Carpeta(bool folder_part) const;
    bool Quita_Solo_Lectura() const;
    static int64_t Tamanyo_Directorio(TStringNomFitx& folder);
    // The value becomes the name of a new, empty file of its own in the process's private
    // temporary folder; false when none could be made.
    bool SetTempFile();
    // Places the value's file name into the program's installed data folder.
    bool Set_Path_Exe();
    // The program folder, then cd(sub, true) when sub is not empty.
    TStringNomFitx& Set_Path_ExeD(const char* sub);

    // Wildcards.
    bool TieneHotkeys() const;

private:
    DString nom;
};

// Whether name matches pattern: base and extension are matched apart, "*" alone matches only names
// without extension, only the first '*' of each part is special, and a '*' never crosses a folder.
bool Verifica_Pertenencia_Windcards(const DString& pattern, const DString& name);
