// Members of zip archives (zip, apk, kmz) read as files: the back end TFicheroZVK::Abre picks for a
// path inside such an archive, and the process-wide cache of archive directories that the file
// utilities and the folder iterator also consult to test and list members.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_backends.h"
#include "base/file_name.h"
#include "base/zip_utils.h"
#include "platform/file_system.h"

template <class T> class VectorS;

// One member of a zip archive, opened for reading only. Stored members are positioned directly in
// the archive file after the first seek; compressed ones decompress forward from their start. Made
// and owned by a TFicheroZVK; one thread at a time.
class TFicheroZVK_zip : public TFicheroZVK_Base {
public:
    ~TFicheroZVK_zip() override;
    bool Open(const char* path, uint32_t& modo, DString* error, TMonitorProc* monitor) override;
    bool Close(DString* error) override;
    bool IsOpen() override { return lector != nullptr; }
    bool Read(void* buffer, int32_t n, int32_t* count) override;
    bool Write(const void*, int32_t) override { return false; }
    bool Seek64(int64_t pos) override;
    bool Eof() override;
    int64_t Tell64() override;
    int64_t Size64() override;
    bool AceptasRandomPos() override { return directo.IsOpen(); }

private:
    bool Reabre();
    // The member's next n bytes, without the checksum.
    bool LeeMiembro(void* buffer, int32_t n, int32_t* count);
    bool SaltaHasta(int64_t pos);

    TLectorZip lector;                  // the minizip unzip handle
    orvan_platform::SystemFile directo; // the archive itself, once direct access is established
    int64_t offset_datos = 0;           // where a stored member's bytes start in the archive
    int64_t pos_directa = 0;            // position in the member while reading directly
    int64_t tamano = 0;                 // uncompressed size, checked against the archive at opening
    bool probado = false;               // the test for direct access was made
    // The member read from its start on, in order: its checksum so far, compared with the archive's at the end.
    uint32_t crc_esperado = 0;
    uint32_t crc_leido = 0;
    int64_t pos_crc = 0;     // bytes the running checksum holds
    bool crc_seguido = true; // every read so far followed on from those bytes
    DString archivo;         // the archive as found on disk
};

// The directory of one archive: its member names sorted by their upper-case form, and its folders.
// Lives in the directory cache; read and searched under the cache's lock.
class TListaFileInZip3 {
public:
    struct TFileInZip3 {
        DString name;        // as stored, without a leading "/"
        DString upper;       // the name in upper case, the sort key
        int32_t index = 0;   // number in archive order, directory entries included
        uint32_t offset = 0; // position of the entry in the central directory
    };

    // Reads the directory through an open unzip handle; false when the archive's directory is damaged.
    bool Lee(void* reader, const TStringNomFitx& archive);
    // Finds member ("/" separated, any case); with a reader, places the reader on it.
    bool Busca(void* reader, const DString& member) const;

    TStringNomFitx archivo;
    int64_t tamano_archivo = -1; // size and modification time of the archive when read: a changed
    int64_t hora_archivo = 0;    // archive gets its directory read again
    std::vector<std::unique_ptr<TFileInZip3>> entradas;
    std::vector<DString> carpetas; // sorted, no duplicates, "/" separated
};

// True when path's extension is zip, apk or kmz (any case).
bool Es_Extension_Zip(const TStringNomFitx& path);
// Es_Extension_Zip of path's container part.
bool Es_Fichero_En_Zip(const TStringNomFitx& path);
// True when path's container is a zip-type archive whose directory holds the member.
bool Existe_En_Zip(const TStringNomFitx& path);
// The index-th name of the archive's directory (entries first, then folders, with folder set);
// false after the last. The index advances on success.
bool Siguiente_En_Zip(const TStringNomFitx& archive, int32_t& index, DString& name, bool& folder);

// The cached directories, oldest first (for tests and diagnostics).
int32_t Zip_Directorios_En_Cache(VectorS<DString>* archives = nullptr);
// Empties the directory cache (engine shutdown). A directory is read again when its archive's size or
// time changed; an archive rewritten in place with the same size within the file system's time step
// needs this to be read afresh (tests and fuzz targets that rewrite one archive name).
void Zip_Borra_Cache();
// A new, unopened zip member: the buffered files' zip back end (base_hooks.cpp registers it).
TFicheroZVK_Base* Nuevo_Fichero_Zip();
