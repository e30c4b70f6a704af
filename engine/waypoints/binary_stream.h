// The binary element stream of waypoint files (BWPT) and track files (BTRK): the writer BwptWriter and
// the reader BwptReader of its header, zlib blocks and end mark, the stream adapter they hand to the
// elements' GravaStream/LeeStream, and the bounded field helpers the element records are built from.
// The waypoint file dispatch (waypoint_files.cpp) and the track's BTRK files (track_stream.cpp) use it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/memory_file.h"
#include "base/vectors.h"
#include "geodesy/rect_coord.h"
#include "model/elements/element.h"

class BwptWriter;
class TPuntVol;

// Constants the format fixes.
namespace bwpt {
constexpr const char* kMagia = "Orvandal.BWPT"; // the header's first text
constexpr int32_t kVersionEscrita = 10;         // the record version written unless told otherwise
constexpr int32_t kVersionMaxima = 11;          // the newest record version the reader knows
constexpr int32_t kModoBinario = 2;             // the adapter's mode of binary records
constexpr int32_t kTagBloque = 2;               // starts a block
constexpr int32_t kTagFin = 1;                  // the end mark
constexpr int32_t kCapacidadBloque = 65535;     // uncompressed record bytes gathered into one block
constexpr int32_t kMaxComprimido = 300000;      // compressed bytes of one block at most
// Uncompressed bytes of one block at most: far above any real record, it keeps a small block that
// inflates enormously (up to 1000 times its size) from sizing the reader's buffer.
constexpr int32_t kMaxDescomprimido = 64 * 1024 * 1024;
constexpr int32_t kMaxTexto = 32767;          // bytes of one text at most when written
constexpr const char* kMiembro = "main.data"; // the stream inside a folder or an archive
constexpr const char* kErrorCorrupto = "Orvandal Binary file: File is corrupted";
constexpr const char* kErrorVersion = "Orvandal Binary file: version error.";
constexpr const char* kErrorBloque = "Error reading BWPT file";
constexpr const char* kErrorRegistro = "Error reading BWPT file: a record ends before its fields";
constexpr const char* kErrorBloqueGrande = "The record is too large for a BWPT file";

// Field writers of a record (little-endian); false when the file refuses the bytes.
bool PonI32(TFicheroZVK& f, int32_t v);
bool PonU8(TFicheroZVK& f, uint8_t v);
bool PonU16(TFicheroZVK& f, uint16_t v);
bool PonF32(TFicheroZVK& f, float v);
bool PonF64(TFicheroZVK& f, double v);
// A text: uint16 length n, the n bytes and a zero; longer texts are cut to kMaxTexto bytes at a
// character boundary of UTF-8.
bool PonTexto(TFicheroZVK& f, const std::string& texto);

// Field readers: each checks the bytes the file still holds first and answers false, reading nothing,
// when the field does not fit.
bool LeeI32(TFicheroZVK& f, int32_t& v);
bool LeeU8(TFicheroZVK& f, uint8_t& v);
bool LeeU16(TFicheroZVK& f, uint16_t& v);
bool LeeF32(TFicheroZVK& f, float& v);
bool LeeF64(TFicheroZVK& f, double& v);
bool LeeTexto(TFicheroZVK& f, std::string& texto);

// A text of the working code page in the given one (65001 UTF-8, 1 the ANSI code page), and back.
std::string A_Codepage(const DString& texto, int32_t codepage);
DString De_Codepage(const std::string& bytes, int32_t codepage);
// The code page of names and descriptions in records of a version.
int32_t Codepage_Version(int32_t version);
} // namespace bwpt

// The adapter of this format: the base adapter with the writer whose files an element's record refers
// to (null when reading). Lives for one record on the writer's or the reader's stack.
class TFicheroStreamElementoGPS_BFP : public TFicheroStreamElementoGPS {
public:
    TFicheroStreamElementoGPS_BFP(TFicheroZVK* fichero, int32_t version, BwptWriter* escritor);
    void RegisterFile(const TStringNomFitx& fichero) override;

    BwptWriter* escritor;
};

// Writes a stream into a file the caller has opened for binary writing (and closes). Calling order:
// Open, AddElement (or AddRecord) per element, Close. One thread.
class BwptWriter {
public:
    explicit BwptWriter(TFicheroZVK& fichero);
    BwptWriter(const BwptWriter&) = delete;
    BwptWriter& operator=(const BwptWriter&) = delete;

    // The header for the element (its Incre_Extremos gives the extent) and the count. With
    // "/version=N" in the options, N is the version written.
    bool Open(TElementoGPS& elemento, DString& message, const char* options, int32_t count);
    // The element's record into the current block. False with the element's message when it writes no
    // record, or kErrorBloqueGrande when the record alone would not fit a block; nothing is written then.
    bool AddElement(TElementoGPS& elemento, DString& message);
    // The same for a record written by a function (a track point, which is no element).
    bool AddRecord(const std::function<bool(TFicheroStreamElementoGPS&)>& graba, DString& message);
    // The last block and the end mark; false when the file refused a byte at any time.
    bool Close();
    // Ends a save: Close when ok, then closes the file, whose temporary copy replaces the file only when
    // the whole stream was written. False when anything failed, with message kept when it already says
    // why, else the file's error, else a write error naming destino.
    bool Termina(bool ok, const char* destino, DString& message);
    void AddReferencedFile(const TStringNomFitx& fichero);
    // The files the records refer to, for the caller; not written into the stream.
    const VectorS<TStringNomFitx>& ReferencedFiles() const { return referidos_; }
    int32_t Version() const { return version_; }

private:
    // Compresses the bytes as one block of k records and writes it; false when the file refuses it.
    bool EscribeBloque(const uint8_t* datos, int32_t u, int32_t k);
    // The zlib form of the bytes, or false when it would exceed kMaxComprimido.
    static bool Comprime(const uint8_t* datos, int32_t u, std::vector<uint8_t>& salida);

    TFicheroZVK& fichero_;
    int32_t version_ = bwpt::kVersionEscrita;
    std::vector<uint8_t> bloque_; // the records gathered, at most kCapacidadBloque bytes
    int32_t registros_ = 0;
    int32_t capacidad_ = bwpt::kCapacidadBloque;
    int32_t datum_ = 0;
    bool ok_ = true;
    VectorS<TStringNomFitx> referidos_{10, 100};
};

// Reads a stream: Open, ReadHeader, then ReadElement/ReadTrackPoint as the file kind prescribes, until
// the count is reached or a read answers false (with an empty message at the end mark). Every size the
// file gives is checked against what is really there before it is used. One thread.
class BwptReader {
public:
    BwptReader() = default;
    BwptReader(const BwptReader&) = delete;
    BwptReader& operator=(const BwptReader&) = delete;

    // Opens "main.data" inside the path (a folder, or an archive reachable as one), else the path.
    bool Open(const TStringNomFitx& path, DString& message);
    // Magic, version, extent (in the working datum; empty when the file gives four zeros) and count; the
    // element is marked read-only and locked.
    bool ReadHeader(TElementoGPS& elemento, DString& message, TRectCoord& extent, int32_t& count);
    bool ReadElement(TElementoGPS& elemento, DString& message);
    // A track point record (defined with the track's stream records, track_stream.cpp); a mark it holds
    // is made under padre.
    bool ReadTrackPoint(TPuntVol& point, DString& message, TElementoGPS* padre = nullptr);
    // A record read by a function.
    bool ReadRecord(const std::function<bool(TFicheroStreamElementoGPS&)>& lee, DString& message);
    int32_t Version() const { return version_; }

private:
    // Reads and inflates one block: 1 a block, 0 the end mark, -1 a damaged block.
    int ReadBlock();
    // Makes a block current; false at the end mark (empty message) or on a damaged block.
    bool NextBlock(DString& message);
    // Counts a record off; the block is dropped after its last record.
    void ElementDone();

    TFicheroZVK fichero_;
    int64_t tamano_ = 0; // bytes of the file, the bound of every size read from it
    int32_t version_ = 0;
    std::vector<uint8_t> bloque_;
    int32_t restantes_ = 0; // records left in the current block
    std::unique_ptr<TFicheroZVKdatos> memoria_;
    int32_t datum_ = 0;
    TStringNomFitx path_;
    TStringNomFitx carpeta_; // where the files the records name are looked for
    bool cabecera_ = false;
};
