// Reader of the program's pack files ("Orvandal File Packet file": skin packs, element streams,
// hill-shading packs). The buffered file consults the registered reader on every plain read-only open
// and opens pack members as windows onto the open pack file, without copying.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/file_name.h"

// One entry of a pack's index.
struct TMIndexFile {
    TStringNomFitx name; // upper case, '\' separated: the search key
    DString second;      // unused by packs
    int64_t offset = 0;  // of the member record from the start of the file
    int64_t size = 0;    // of the member's data
};

// One open pack: its index and its open file, shared by the members opened from it. The process-wide
// list of open packs owns these; the engine facade owns the one registered reader. No lock: pack
// members are opened, read and closed from one thread at a time.
class TArchivoMultipleRead : public TVirtualFatMultipleFiles {
public:
    static constexpr const char* kCabecera = "Orvandal File Packet file"; // followed by one zero byte
    static constexpr int32_t kLongCabecera = 26;
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kMarcaIndice = 0x5234AABB; // starts the index
    static constexpr int64_t kOffsetIndiceMin = 10;
    static constexpr int32_t kRegistroFijo = 12; // data size (8) and name length (4) of a member record

    TArchivoMultipleRead() = default;
    ~TArchivoMultipleRead() override;

    // A pack by extension: btrk and bwpt always, hmap and qskin when the file exists; never zip-type.
    bool Smell(const char* container) override;
    bool OpenCachedFile(const char* pack, const char* member, TFicheroZVK& file, bool& hard_failure, bool& flag,
                        DString* error) override;
    bool Lee_Posiciones(TFicheroZVK& file, const char* pack, const char* member, int64_t& start, int64_t& size,
                        bool& flag, DString* error) override;
    void CloseDuplicate(const char* pack) override;
    virtual bool Verifica_Existencia_Archivo_2(const TStringNomFitx& path);
    bool GetFileList(TFicheroZVK& file, const char* pack, VectorS<TStringNomFitx>& out) override;
    // Pack members are never ciphered.
    void SetKey(const char*, const void*, int32_t) override {}

    const TStringNomFitx& Get_nom_cache() const { return nom_cache; }
    // Closes the pack file when no member is open.
    bool CloseFile2();
    // Opens pack into this reader: header and index are read and checked.
    bool OpenMainCacheFile(const TStringNomFitx& pack, DString& error);

    const TStringNomFitx& Path() const { return path_pack; }
    int32_t Miembros_Abiertos() const { return abiertos; }
    int32_t Version() const { return version; }
    const std::vector<std::unique_ptr<TMIndexFile>>& Indice() const { return indice; }

    // The packs open now (for the facade's shutdown and for tests).
    static int32_t Paquetes_Abiertos();
    // Closes and forgets every open pack (engine shutdown). An open pack keeps the index it read: tests
    // and fuzz targets that rewrite a pack under the same name call this before opening it again.
    static void DeleteGlobals();

private:
    // Reads header and index from f (any open file on a pack); error receives the header's texts.
    bool Open(TFicheroZVK& f, DString* error);
    // Start and size of member's data; with f, the member record is checked against the index.
    bool Calcula_Offsets(TFicheroZVK* f, const char* member, int64_t& start, int64_t& size, DString* error);

    TStringNomFitx nom_cache;
    bool zip = false;
    int64_t offset_indice = 0;
    std::vector<std::unique_ptr<TMIndexFile>> indice; // sorted by name
    TFicheroZVK fichero;
    TStringNomFitx path_pack;
    int32_t abiertos = 0;
    int64_t posicion_guardada = 0;
    int32_t version = 0;
};

// The reader the buffered files consult: registers itself while it lives. The engine facade makes one.
class TArchivoMultipleReadR : public TArchivoMultipleRead {
public:
    TArchivoMultipleReadR();
    ~TArchivoMultipleReadR() override;
};
