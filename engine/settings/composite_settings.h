// Settings made of more than one value: word lists and coordinates kept as text, folder lists, the
// groups of settings that say how a list is sorted, and the recent-file list with the last track and
// map set. Members of the settings table (config.h).
#pragma once

#include <mutex>

#include "base/dstring.h"
#include "base/vectors.h"
#include "settings/home_folders.h"
#include "settings/recent_lists.h"
#include "settings/typed_settings.h"

class TPuntoCoord;

// A text setting holding words separated by ","; Parse splits the current text into the word list
// (empty words dropped). Parse and the accessors may run on any thread.
class TVecStringConfig : public TstringConfig {
public:
    TVecStringConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                     const char* defecto, bool por_perfil = false);
    using TstringConfig::operator=;

    void Parse();
    int Numero() const;
    DString Palabra(int i) const;

private:
    mutable std::mutex cerrojo_palabras_;
    VectorS<DString> palabras_{5, 5};
};

// A text setting holding a geographic point as a zone word, x and y separated by "," in degrees
// ("A,41.579224ºN,2.538300ºE").
class TcoordConfig : public TstringConfig {
public:
    using TstringConfig::TstringConfig;
    using TstringConfig::operator=;

    // The point of the text, without altitude (-9999).
    TPuntoCoord& AsTPuntoCoord(TPuntoCoord& punto);
    void SetPoint(const TPuntoCoord& punto);
};

// A list of folders stored as one text of section "Directorios", the folders separated by ";". The
// list is filled only by Parse and the text written only by Store (or by assigning the setting). Any
// thread may call it; one lock per list.
class TFolderListConfig {
public:
    static constexpr const char* kSeccion = "Directorios";

    TFolderListConfig(TConfiguracion& propietario, const char* clave, const char* defecto);

    // Fills the list from the text (at ";", empty entries dropped, blanks and tabs trimmed); a list
    // already filled is left alone unless forced.
    void Parse(bool forzar);
    // Writes the non-empty entries back, joined by ";".
    void Store();
    int Numero() const;
    DString Carpeta(int i) const;
    void Anyade(const DString& carpeta);
    void Vacia();

    // Folders inside the home are stored relative to it.
    TCarpetaCasaConfig texto;

private:
    mutable std::mutex cerrojo_lista_;
    VectorS<DString> carpetas_{10, 10};
};

// How a list of the user interface is sorted: the field, the direction, the reference point and the
// kind of position, four settings of one section.
class TSortConfig {
public:
    TSortConfig(const char* seccion, const char* clave_campo, const char* clave_sentido, const char* clave_punto,
                const char* clave_tipo, TConfiguracion& propietario, int campo_defecto);

    // Each value written when it changes; a null point leaves the reference point as it is.
    void Set(int campo, int sentido, const TPuntoCoord* punto, int tipo);

    TintConfig Campo;
    TintConfig Sentido;
    TcoordConfig Coords;
    TintConfig KindPos;
};

// The recently opened files ("Files"/name) with the last track and the last map set opened.
class TConfigRecentFiles {
public:
    TConfigRecentFiles(bool vincula, const char* nombre, TConfiguracion& propietario);

    // Records an opened file. With the filter, files without an extension or of the kinds that are not
    // opened as data (pictures, packs, texts ...) are left out; files of the temporary folder always are.
    // A track (TRK) also becomes the last track, a map (MAP, IMP, MPV, MPR) the last map set.
    void AddFile(const char* fichero, bool filtro);

    TConfigRecent Recent;
    TstringConfig Last_Track;
    TstringConfig Last_Maps;

private:
    TConfiguracion& propietario_;
};
