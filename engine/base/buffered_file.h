// TFicheroZVK: the engine's file object. Every data, settings, language, map and track file passes
// through one: open modes with backups and writing through a temporary copy, positions (also inside a
// member of a pack), an optional 64 KB read window, pushed-back characters, monitored transfers, and
// the typed text/binary values and lines (file_values.cpp). The bytes live in a back end
// (file_backends.h); TFicheroZVKdatos (memory_file.h) keeps them in memory instead.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"

class TFicheroZVK;
class TFicheroZVK_Base;
class TMonitorProc;
class TTemps;
template <class T> class VectorS;
class TDifTemps;

// What the buffered files need of the reader of the program's pack files. The pack reader implements
// it and registers its one open instance with TFicheroZVK::SetArchivoMultiple.
class TVirtualFatMultipleFiles {
public:
    virtual ~TVirtualFatMultipleFiles() = default;
    // Is path a pack file?
    virtual bool Smell(const char* path) = 0;
    // Opens member of pack on file (possibly as a duplicate of a file that holds it already); handled
    // tells whether a failure is final; true on success.
    virtual bool OpenCachedFile(const char* pack, const char* member, TFicheroZVK& file, bool& handled, bool& other,
                                DString* error) = 0;
    // Finds member in the pack open on file: its start and length.
    virtual bool Lee_Posiciones(TFicheroZVK& file, const char* pack, const char* member, int64_t& start,
                                int64_t& length, bool& flag, DString* error) = 0;
    virtual void CloseDuplicate(const char* path) = 0;
    // The member paths of the pack open on file.
    virtual bool GetFileList(TFicheroZVK& file, const char* path, VectorS<TStringNomFitx>& list) = 0;
    virtual void SetKey(const char* path, const void* key, int32_t length) = 0;
};

// The zip back end comes from the zip module, which registers how to make one (and how to drop its
// cached archive directories at shutdown). Without it zip members fail to open.
using TZipBackendFactory = TFicheroZVK_Base* (*)();
using TZipDeleteGlobals = void (*)();

// A file open on one back end. Made and owned by its user; one thread at a time. A file written through a
// temporary copy replaces the old file only on an explicit close with commit (Cierra, CierraEx(true));
// the destructor closes without it, so a writer that leaves by an exception keeps the old file.
class TFicheroZVK {
public:
    // Mode bits of Abre.
    static constexpr uint32_t kLee = 0x1;          // read
    static constexpr uint32_t kEscribe = 0x2;      // write: create or truncate
    static constexpr uint32_t kAnyade = 0x4;       // append, creating when missing
    static constexpr uint32_t kTexto = 0x8;        // typed values are text tokens and lines
    static constexpr uint32_t kBinario = 0x10;     // typed values are raw little-endian bytes
    static constexpr uint32_t kBakExt = 0x20;      // backup with the extension replaced by BAK
    static constexpr uint32_t kVersion = 0x40;     // starts with a version number
    static constexpr uint32_t kUpdate = 0x80;      // read and write one file
    static constexpr uint32_t kTemporal = 0x100;   // write through a new copy beside path, committed on close
    static constexpr uint32_t kBakAnyade = 0x200;  // backup named path + ".BAK"
    static constexpr uint32_t kPaquete = 0x400;    // a member of a pack (set by Abre)
    static constexpr uint32_t kSistema = 0x1000;   // system-file back end and read window
    static constexpr uint32_t kSinEfecto = 0x2000; // accepted, no effect
    static constexpr uint32_t kSinBOM = 0x4000;    // text written without a byte-order mark
    static constexpr uint32_t kPrivado = 0x8000;   // written files (and their copies) kept to the owner (0600)
    static constexpr int32_t kVentanaMax = 65536;  // bytes of the read window

    // Code pages the file layer names.
    static constexpr int32_t kCpNoDeterminado = -1;
    static constexpr int32_t kCpAnsi = 1;
    static constexpr int32_t kCpUtf16 = 65000; // the program's number for UTF-16 files
    static constexpr int32_t kCpUtf8 = 65001;

    TFicheroZVK();
    // Opens at once; throws the text "Error al abrir archivo" when that fails.
    TFicheroZVK(const TStringNomFitx& path, uint32_t modo);
    TFicheroZVK(const TFicheroZVK&) = delete;
    TFicheroZVK& operator=(const TFicheroZVK&) = delete;

    // Virtual operations in their fixed order: the typed layer goes through these only, which lets
    // the memory file replace the back end.
    virtual ~TFicheroZVK();
    virtual char fgetc_dir();
    virtual bool Posicionate(int32_t pos);
    virtual int32_t PosActual();
    virtual int64_t PosActual64();
    virtual int32_t FileSize();
    virtual bool eof();
    virtual bool PonTokenBin(const void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0);
    virtual bool LeeTokenBin(void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0,
                             int32_t* count = nullptr);

    // Opening and closing.
    bool Abre(const TStringNomFitx& path, uint32_t modo, DString* error = nullptr, TMonitorProc* monitor = nullptr);
    bool CierraEx(bool commit, DString* error = nullptr);
    bool Cierra() { return CierraEx(true, nullptr); }
    bool Abierto() const;
    bool IsFilePersistent() const { return path.strlen() > 0; }
    TStringNomFitx NomOriginal() const { return path; }
    void SetOffsets(int64_t start, int64_t length);
    bool SetKey(const void* key, int32_t length);
    void SetCache(bool on);
    bool CreateDuplicate(TFicheroZVK& other, const TStringNomFitx& path);
    // data is a heap block (malloc) of length bytes holding the whole member; the file takes it.
    bool CreateDuplicateWithData(TFicheroZVK& other, const TStringNomFitx& path, uint8_t* data, int32_t length);

    // The two error formats, "Error: %s File not found" and "Error writing %s file.", replaced by the
    // language texts. The texts are copied; a replacement must hold exactly one "%s" (else false and
    // the previous format stays).
    static bool SetErrMsgs(const char* not_found, const char* writing);
    // error = the format (writing or not) filled with path, then " " and extra when given.
    static void ComposeStringError(DString* error, bool writing, const char* path, const char* extra = nullptr);
    static void DeleteGlobals();
    static void SetArchivoMultiple(TVirtualFatMultipleFiles* reader);
    static void SetZipBackend(TZipBackendFactory factory, TZipDeleteGlobals delete_globals);
    // The registered zip maker, null when none (archive members then fail to open).
    static TZipBackendFactory ZipBackend();

    // Positions and raw bytes.
    bool Posicionate64(int64_t pos);
    int64_t FileSize64();
    bool Skip(int64_t n);
    bool LeeBytesPos(int64_t pos, void* buffer, int32_t n);
    bool LeeBytes(void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0) {
        return LeeTokenBin(buffer, n, monitor, block, nullptr);
    }
    bool GuardaBytes(const void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0) {
        return PonTokenBin(buffer, n, monitor, block);
    }
    bool Flush();
    bool SetEndOfFile();
    bool CopyFileData(TFicheroZVK& destination, int64_t count, DString* error, TMonitorProc* monitor);
    bool MoveBytesEnd(int64_t from, int64_t shift, int32_t block, int64_t end);

    // Pack members.
    int64_t GetMultipleFilePos(TStringNomFitx& path, int64_t& length);
    // The member list of a pack file (false when path is not one).
    static bool GetMultipleFileList(const TStringNomFitx& path, VectorS<TStringNomFitx>& list);
    static bool LeeTodoAString(const TStringNomFitx& path, DString& text, DString* error);

    // ---- Typed values, tokens and lines (file_values.cpp) ----
    TFicheroZVK& operator<<(const char* text);
    TFicheroZVK& operator<<(const DString& text) { return *this << text.c_str(); }
    TFicheroZVK& operator<<(char v);
    TFicheroZVK& operator<<(unsigned char v);
    TFicheroZVK& operator<<(bool v);
    TFicheroZVK& operator<<(short v);
    TFicheroZVK& operator<<(unsigned short v);
    TFicheroZVK& operator<<(int v);
    TFicheroZVK& operator<<(unsigned int v);
    TFicheroZVK& operator<<(long v); // 64-bit here
    TFicheroZVK& operator<<(unsigned long v);
    TFicheroZVK& operator<<(long long v);
    TFicheroZVK& operator<<(unsigned long long v);
    TFicheroZVK& operator<<(float v);
    TFicheroZVK& operator<<(double v);
    TFicheroZVK& operator<<(const TDifTemps& v);
    // Text: day-month-year and time as one token; binary: 28 bytes (4 unused, five 32-bit fields, float seconds).
    TFicheroZVK& operator<<(const TTemps& v);

    TFicheroZVK& operator>>(char& v);
    TFicheroZVK& operator>>(unsigned char& v);
    TFicheroZVK& operator>>(bool& v);
    TFicheroZVK& operator>>(short& v);
    TFicheroZVK& operator>>(unsigned short& v);
    TFicheroZVK& operator>>(int& v);
    TFicheroZVK& operator>>(unsigned int& v);
    TFicheroZVK& operator>>(long& v);
    TFicheroZVK& operator>>(unsigned long& v);
    TFicheroZVK& operator>>(long long& v);
    TFicheroZVK& operator>>(unsigned long long& v);
    TFicheroZVK& operator>>(float& v);
    TFicheroZVK& operator>>(double& v);
    TFicheroZVK& operator>>(TDifTemps& v);
    TFicheroZVK& operator>>(TTemps& v);
    TFicheroZVK& operator>>(DString& v);

    char fgetc();
    void Unget(char c);
    void Unget(const char* text);
    bool Lee_Str_Hasta(DString& text, char c);
    bool Lee_Str_Hasta_alguno(DString& text, const char* set, char& found);
    void Skip(const char* set);
    int32_t get_linea(DString& text, int32_t n = 0);
    bool get_linea_CR(DString& text);
    int64_t Lee_Todo_Str(DString& text);
    // printf into the file (any length); the count written.
    int fprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetVersion(int32_t v);
    bool Lee_BOM();
    void Guarda_BOM(int32_t cp);

    // Public members of the file.
    char separador = 0;         // written after every text token; 0 = nothing
    int32_t ancho_longitud = 2; // byte width of a binary string's length when read (1, 2 or 4)
    int32_t version = 0;        // read with mode bit 0x40, written by SetVersion
    int32_t codepage = kCpNoDeterminado;
    DString separadores; // end a text token when read; " \t\n"
    uint32_t modo = 0;
    int32_t lineas = 0; // line ends passed by get_linea

protected:
    // The window is on (buffer allocated).
    bool VentanaActiva() const { return ventana != nullptr; }

private:
    friend class TFicheroZVKdatos;

    // What the pack reader made of a path at opening.
    enum class TAperturaPaquete {
        kNoEsMiembro,   // not a member of a pack file: opened as it is
        kAbierto,       // opened by the pack reader as a duplicate of its open pack
        kFallido,       // the pack reader failed for good
        kBuscarMiembro, // the pack file is opened here, then searched for the member
    };
    // The steps of Abre: the pack reader's part, the choice of back end, the member's place in the
    // pack opened here, and the text form (byte-order mark read or written).
    TAperturaPaquete AbreMiembroPaquete(TVirtualFatMultipleFiles* paquetes, TStringNomFitx& trabajo, DString& miembro,
                                        DString* error);
    std::unique_ptr<TFicheroZVK_Base> EligeBack(const TStringNomFitx& trabajo);
    bool SituaMiembro(TVirtualFatMultipleFiles* paquetes, const TStringNomFitx& paquete, const DString& miembro,
                      DString* error);
    void PreparaTexto();

    bool LoadCache(int64_t pos);
    bool PosicionateCache(int64_t pos);
    // A member of a pack; an empty member is one too, so that it never answers with the pack's bytes.
    bool EsMiembro() const { return miembro_inicio > 0 && miembro_longitud >= 0; }
    // The back end's position relative to the member start (a duplicate's own position).
    int64_t PosBack();
    // Reads n bytes of the back end at pos (relative to the member start), moving the back end there
    // first when mover is set. A member never reads outside its own bytes. pos is not looked at for a
    // plain file read without mover.
    bool LeeBack(int64_t pos, bool mover, void* buffer, int32_t n, int32_t* count);
    // Moves up to n pushed-back characters into buffer in reading order; how many were moved.
    int32_t TomaPendientes(void* buffer, int32_t n);
    bool ComitaTemporal(bool commit, DString* error);
    void Crea_Bak(const TStringNomFitx& file, bool append);

    // Text helpers (file_values.cpp).
    bool LeeCar(char& c);
    bool Fin();
    void get_dato_texto(DString& token);
    void PonTokenText(const char* text, int32_t len);
    void TransformStrCodepage(DString& text);
    void PonLinea(DString& text, const char* p, size_t n);
    bool EsSeparadorToken(char c) const;
    bool PonPos(int64_t pos);
    int64_t TamanyoV();

    std::string linea;      // scratch of the line readers
    std::string pendientes; // pushed-back characters, the next to read at the end
    const void* clave = nullptr;
    int32_t clave_longitud = 0;
    // The back end this file opened and owns; empty for a duplicate.
    std::unique_ptr<TFicheroZVK_Base> back_propio;
    // The back end in use: back_propio's, or for a duplicate the one of the pack reader's open file
    // (borrowed; the pack reader keeps that file while duplicates of it are open).
    TFicheroZVK_Base* back = nullptr;
    char anterior = 0; // last character seen by get_linea
    bool commit_pendiente = false;
    // The temporary copy being written (native path; path + ".$$$<pid>-<random>"), while commit is pending.
    std::string copia_temporal;
    TStringNomFitx path;
    int64_t miembro_inicio = 0;
    int64_t miembro_longitud = 0;
    bool duplicado = false;
    // A duplicate's own position, relative to the member start. The back end is shared with the other
    // members open on the same pack, so its position belongs to whoever read last; a duplicate moves it
    // back here before every read.
    int64_t posicion_propia = 0;

    // The read window: a heap block (malloc, as the pack reader's whole members are).
    struct LiberaVentana {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], LiberaVentana> ventana;
    int64_t ventana_tamano_fichero = 0;
    int32_t ventana_capacidad = 0;
    int64_t ventana_pos = 0;
    int64_t ventana_inicio = 0;
    int64_t ventana_fin = 0;
    int64_t ventana_limite = 0;
    bool ventana_fallo = false;
    bool datos_duplicado = false; // the window holds a whole member given by the pack reader
};
