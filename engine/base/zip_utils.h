// Work on whole archives: extracting members to files or memory, listing, searching and walking
// them, writing new zip archives, unpacking gzip-compressed tar files; and the compression of memory
// blocks with zlib. Each call opens its own archive reader, apart from the directory cache of
// zip_member.h. Used by the symbol cache, the folder iterator, the cipher facade and the map readers.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"

class TMonitorProc;
template <class T> class VectorS;

// Closing holders of minizip's handles (its unzFile and zipFile are untyped pointers): the archive
// is closed when the holder goes, on every way out. A writer whose closing result matters is closed
// by hand after release().
struct TCierraLectorZip {
    void operator()(void* reader) const; // unzClose, which also closes an open member
};
struct TCierraEscritorZip {
    void operator()(void* writer) const; // zipClose without a comment
};
using TLectorZip = std::unique_ptr<void, TCierraLectorZip>;
using TEscritorZip = std::unique_ptr<void, TCierraEscritorZip>;

// Writes member of archive to destination; with first_if_missing the first member stands in for a
// missing one.
bool Extrae_Fichero_Zip(const TStringNomFitx& archive, const char* member, const TStringNomFitx& destination,
                        bool first_if_missing);

// Extracts the member named by a path ("a.zip!/x.txt", or "folder/x.txt" with folder a zip archive,
// add_zip giving it the extension) to a real file, deleted again when the object goes. Owned by its
// maker; one thread.
class TFicheroZipExtraido {
public:
    TFicheroZipExtraido(const TStringNomFitx& path, bool add_zip, bool keep_name, const char* folder);
    ~TFicheroZipExtraido();
    TFicheroZipExtraido(const TFicheroZipExtraido&) = delete;
    TFicheroZipExtraido& operator=(const TFicheroZipExtraido&) = delete;

    bool extraido = false;
    bool borra_al_destruir = true;
    TStringNomFitx fichero; // the extracted file
    DString miembro;        // archive, "/" and member, once extracted
    DString nombre_archivo; // the archive's file name
};

// The whole member in a new heap block (free it with Libera_Memoria); none when absent or damaged.
uint8_t* Lee_Fichero_Zip_A_Memoria(const TStringNomFitx& path, bool add_zip, int32_t& length);

using TFuncRecorreZip = void (*)(void* context, const char* archive, const char* name, int32_t size,
                                 const uint8_t* bytes);
// Calls callback for every member below 1000000 bytes; returns how many (0 when the archive fails).
int32_t Recorre_Zip(const TStringNomFitx& archive, void* context, TFuncRecorreZip callback);
// True when a member with the extension holds text in its first 256000 bytes.
bool Busca_Texto_En_Zip(const TStringNomFitx& archive, const char* extension, const char* text);
// Appends every entry name.
bool Lista_Zip(const TStringNomFitx& archive, VectorS<DString>& names);
// Bounds of Desenzipa_Todo, process-wide: the archive unpacks to at most max_total bytes (0: the free space
// of the target's volume), and a member larger than ratio_desde bytes may hold at most max_ratio times its
// compressed size (what a hostile archive, a "zip bomb", is not).
struct TLimitesDesenzipa {
    int64_t max_total = 0;
    int64_t max_ratio = 200;
    int64_t ratio_desde = int64_t(1) << 20;
};
void SetLimitesDesenzipa(const TLimitesDesenzipa& limites);
TLimitesDesenzipa LimitesDesenzipa();
// Whether member of archive (its name as stored, case ignored) may be read whole under the same bounds:
// it unpacks to at most max_total bytes (when set) and, when larger than ratio_desde, to at most
// max_ratio times its compressed size. False, with the reason in error, when it may not or is missing.
bool Miembro_Zip_Dentro_Limites(const TStringNomFitx& archive, const char* member, DString& error);

// Extracts the whole archive below folder. Member names that would land outside folder are refused.
// Reports "Operation canceled" in error when the monitor is stopped. Each file is written beside its
// place and renamed there when whole; an archive that breaks its bounds (TLimitesDesenzipa) or fails
// half way leaves none of the files it made, with the reason in error. A file already in a member's
// place is never overwritten: when it holds the member's bytes it is taken as it is, else the member
// goes to the first free "name (n).ext" beside it; files lists the names used.
bool Desenzipa_Todo(const TStringNomFitx& archive, const TStringNomFitx& folder, DString& error, TMonitorProc* monitor,
                    VectorS<TStringNomFitx>* files = nullptr);
// Writes a new archive (deflated) holding sources[i] under names[i].
bool Enzipa_Ficheros(const TStringNomFitx& archive, const VectorS<DString>& names,
                     const VectorS<TStringNomFitx>& sources);
// Unpacks the regular files of a tar file, plain or gzip-compressed, into folder (flat: each under the
// last part of its name). Links, folders and members whose name is empty, absolute or has a ".." part
// are passed over. False when the archive cannot be read to its end marker or a file cannot be written
// (files written before stay).
bool Desenzipa_TarGz(const TStringNomFitx& archive, const TStringNomFitx& folder);
// The same reader under the name the voice pack installer uses.
inline bool ExtraeTar(const TStringNomFitx& archive, const TStringNomFitx& folder) {
    return Desenzipa_TarGz(archive, folder);
}

// Compresses a memory block into a new heap block of length * 1.1 + 20 bytes; none on failure.
uint8_t* Enzipa_MEM_MEM(const void* data, int32_t length, int32_t& length_out);
// Decompresses into destination, whose capacity length gives; length becomes the decompressed size.
bool Desenzipa_MEM_MEM(const void* data, int32_t length, void* destination, int32_t& length_io);
// The same two in the form the block readers and writers take a codec.
uint8_t* Enzipa_Bloque(void* ignored, const void* data, int32_t length, int32_t& length_out);
bool Desenzipa_Bloque(void* ignored, const void* data, int32_t length, void* destination, int32_t& length_io);

void* Reserva_Memoria(int32_t n);
void Libera_Memoria(void* p);
// Frees p and allocates n new bytes; the contents are not kept.
void* Rereserva_Memoria(void* p, int32_t n);
