// The disk tile cache: tiles that cell sources download are kept in the folder of the setting
// "CacheWebMaps", with an age and a size limit, and looked up before the network. Used by the cell reads
// of the raster cell cache (raster_cache.cpp) and its program-wide entry points.
//
// Layout of the folder (every other file there is left alone):
//   F-L-C-R.exti   the tile as downloaded (F: source file name without extension, L level, C column, R row)
//   F-L-C-R.extt   text: the image type (the downloaded file's extension) followed by ";"
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"

class TDibIGformat;
class TMonitorProc;

// One file of the folder's index.
struct TFileDateCacheRaster {
    DString nombre;    // file name within the folder
    int64_t fecha = 0; // last write, seconds since 1970 UTC
    int64_t bytes = 0;
};

// The folder's index: its oldest files, in order of date, and the total size. One instance for the
// program (DiscoCacheRaster); any thread, under its own lock.
class TDiscoCacheRaster {
public:
    static constexpr const char* kExtImagen = "exti";
    static constexpr const char* kExtTipo = "extt";
    // Files older than this are deleted by the scan (30 days).
    static constexpr int64_t kSegundosCaducidad = 2592000;
    // Entries the index keeps, and files deleted at once when the folder is over its size.
    static constexpr size_t kMaxIndice = 100;
    static constexpr size_t kBorradosPorExceso = 11;
    // Characters an image type may have.
    static constexpr size_t kMaxLargoTipo = 8;

    // The path of a tile's type file: folder + F-L-C-R.extt.
    static DString RutaTile(const TStringNomFitx& fuente, int nivel, int columna, int fila);
    // Reads the type token of a type file's text: the text up to the first ";" (blanks trimmed). False
    // unless the rest is a plain extension: 1 to 8 letters or digits.
    static bool LeeTipo(const char* texto, size_t largo, DString& tipo);
    // Whether a file name is one of the cache's own (".exti" or ".extt", case ignored).
    static bool EsFicheroCache(const char* nombre);

    // Looks the tile up; found: dib holds it (rows bottom-up when alto > 0) and true. Not found: ruta
    // receives the tile's path with the extension "xxxx" (where a source may store a download).
    bool Busca(const TStringNomFitx& fuente, int nivel, int columna, int fila, TDibIGformat& dib, DString& ruta,
               int32_t alto);
    // Takes a downloaded tile in: writes its type file, renames it to ".exti" and keeps the folder within
    // "MaxCacheWebMaps" megabytes. False when the file is empty or its extension is not an image type.
    bool Anade(const DString& fichero, TMonitorProc* monitor);
    // Rebuilds the index, deleting the cache's files older than 30 days; stops (still needing a scan)
    // when the monitor says stop.
    void Escanea(TMonitorProc* monitor, int64_t ahora = 0);
    // Deletes the cache's own files and marks the folder for a new scan.
    void Borra();
    void MarcaEscaneo();

    // For the tests and the diagnostics.
    int64_t TotalKb();
    std::vector<TFileDateCacheRaster> Indice();
    bool NecesitaEscaneo();

private:
    static DString Carpeta();
    void EscaneaSinLock(TMonitorProc* monitor, int64_t ahora);

    std::mutex lock;
    std::vector<TFileDateCacheRaster> indice;
    int64_t total_kb = 0;
    bool necesita_escaneo = true;
};

TDiscoCacheRaster& DiscoCacheRaster();
