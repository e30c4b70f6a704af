// TIteradorFitx: walks the entries of a folder that match a pattern, or the members of a zip-type
// archive when the pattern lies inside one; with the folder tree delete and the pattern copy built on
// it. Used throughout the engine and by the program to list maps, tracks, skins, symbols and sounds.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/time_values.h"

class TMonitorProc;
template <class T> class VectorP;
template <class T> class VectorS;
namespace orvan_platform {
class DirSearch;
}

// One entry as LeeTodos records it.
struct TStringNomFitxDS {
    DString path;
    int64_t size = 0;
    bool is_folder = false;
};

// A walk over one folder or archive, one entry per Siguiente. Belongs to one thread. Its first member
// is the current entry, so it converts to the TStringNomFitx of that entry. A copy shares the open
// folder search with its source: only one of them may go on with it.
class TIteradorFitx {
public:
    TIteradorFitx(const TStringNomFitx& path, TMonitorProc* monitor = nullptr);
    TIteradorFitx(const TIteradorFitx& other) = default;
    TIteradorFitx& operator=(const TIteradorFitx& other) = default;
    ~TIteradorFitx();

    operator const TStringNomFitx&() const { return actual; }

    // The next entry that passes the filter; false at the end. After the end of a folder walk the
    // next call starts it again; a finished zip walk stays finished.
    bool Siguiente();
    // Appends every remaining entry; sort != 0 sorts them by path, byte-wise. Always true.
    bool LeeTodos(VectorP<TStringNomFitxDS>& out, int sort);

    // The entries of folder (all member paths when folder is a zip archive; else the file names of
    // "*.*" in it, sub-folders included). True when any.
    static bool Lista_Ficheros(const TStringNomFitx& folder, VectorS<DString>& names);
    // Deletes folder with everything below it; symbolic links are removed, never followed.
    static bool Borra_Carpeta(TStringNomFitx& folder, DString& error, TMonitorProc* monitor);
    // Copies every file matching pattern into destination under its own name, overwriting.
    static bool CopiaArchivosHot(TStringNomFitx& pattern, TStringNomFitx& destination, DString& error,
                                 TMonitorProc* monitor);

    TStringNomFitx actual; // full path of the current entry
    TTemps time;           // last write of the current entry, with con_tiempos
    bool is_folder = false;
    int32_t size = 0; // low 32 bits of a file's size; 0 for folders and zip members
    bool con_tiempos = false;
    bool todas = false; // also ".", ".." and hidden entries

private:
    enum Modo { kCarpeta = 0, kZip = 1, kAcabado = 2 };

    bool PasoCarpeta();
    bool PasoZip();

    TStringNomFitx patron;
    std::shared_ptr<orvan_platform::DirSearch> busqueda; // open between the first and the last entry
    TStringNomFitx base;
    int32_t modo = kCarpeta;
    int32_t pos_zip = 0;
    TStringNomFitx contenedor;
    DString patron_miembro;
};
