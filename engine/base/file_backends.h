// The back ends a TFicheroZVK reads and writes through: the abstract TFicheroZVK_Base, the system
// file (descriptor with 64-bit positions), the runtime stream, and the "http://" document downloaded
// into a temporary file. TFicheroZVK::Abre chooses and owns them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "platform/file_system.h"

class TMonitorProc;

// Where the bytes of one open file live. Made, opened once, closed and deleted by its TFicheroZVK;
// used by one thread at a time.
class TFicheroZVK_Base {
public:
    virtual ~TFicheroZVK_Base() = default;
    // modo is the file's mode word; on failure error (when given) says why.
    virtual bool Open(const char* path, uint32_t& modo, DString* error, TMonitorProc* monitor) = 0;
    virtual bool Close(DString* error) = 0;
    virtual bool IsOpen() = 0;
    // True when all n bytes were read; count (when given) receives the number read.
    virtual bool Read(void* buffer, int32_t n, int32_t* count) = 0;
    virtual bool Write(const void* buffer, int32_t n) = 0;
    virtual bool Seek64(int64_t pos) = 0;
    virtual bool Eof() = 0;
    virtual int64_t Tell64() = 0;
    virtual int64_t Size64() = 0;
    virtual bool Flush() { return true; }
    virtual void* GetFilePointer() { return nullptr; }
    // Truncates at the current position.
    virtual bool SetEndOfFile() { return true; }
    // False for back ends that cannot seek cheaply: they get the whole file in the read window.
    virtual bool AceptasRandomPos() { return true; }

    // System access rights and creation disposition (the device's values, kept for the mode table).
    static constexpr uint32_t kAccesoLectura = 0x80000000;
    static constexpr uint32_t kAccesoEscritura = 0x40000000;
    static constexpr uint32_t kCreaSiempre = 2;   // create or truncate
    static constexpr uint32_t kAbreExistente = 3; // must exist
    static constexpr uint32_t kAbreSiempre = 4;   // create when missing

protected:
    // True when the bits 0x1/0x2/0x4 (and 0x80) of modo map to access rights and a creation
    // disposition, which are ORed into the outputs.
    static bool Calcula_Acces_y_Mode_win32(uint32_t modo, uint32_t& access, uint32_t& creation);
};

// The system's own file calls: a descriptor with 64-bit positions. Used with mode bits 0x1000/0x400.
// The back end keeps its position itself and reads and writes at it, so a move costs no system call
// and a move followed by a read (a cell, a record) is one call.
class TFicheroZVK_win64 : public TFicheroZVK_Base {
public:
    bool Open(const char* path, uint32_t& modo, DString* error, TMonitorProc* monitor) override;
    bool Close(DString* error) override;
    bool IsOpen() override { return file.IsOpen(); }
    bool Read(void* buffer, int32_t n, int32_t* count) override;
    bool Write(const void* buffer, int32_t n) override;
    bool Seek64(int64_t pos) override;
    bool Eof() override { return Tell64() >= size; }
    int64_t Tell64() override { return file.IsOpen() ? posicion : 0; }
    int64_t Size64() override;
    bool Flush() override { return !file.IsOpen() || file.Sync(); }
    bool SetEndOfFile() override;

private:
    orvan_platform::SystemFile file;
    int64_t posicion = 0; // where the next read or write goes
    int64_t size = 0;     // taken at opening
    uint32_t modo = 0;
    bool fallo_escritura = false; // reported again by Close
    std::string path;
};

// The runtime library's buffered streams; the default back end.
class TFicheroZVK_stdio : public TFicheroZVK_Base {
public:
    ~TFicheroZVK_stdio() override;
    bool Open(const char* path, uint32_t& modo, DString* error, TMonitorProc* monitor) override;
    // False (with the write error text) when buffered data could not be written out.
    bool Close(DString* error) override;
    bool IsOpen() override { return stream != nullptr; }
    bool Read(void* buffer, int32_t n, int32_t* count) override;
    bool Write(const void* buffer, int32_t n) override;
    bool Seek64(int64_t pos) override;
    bool Eof() override { return !stream || std::feof(stream); }
    int64_t Tell64() override { return stream ? orvan_platform::TellStream(stream) : 0; }
    int64_t Size64() override;
    bool Flush() override { return !stream || std::fflush(stream) == 0; }
    void* GetFilePointer() override { return stream; }

    // The stream mode text of the bits 0x1/0x2/0x4/0x80; throws "Error en TFicheroZVK::Abre" for
    // combinations that only update mode (0x80) can express.
    static const char* ModoStream(uint32_t modo);

private:
    FILE* stream = nullptr;
    std::string path;
};

// Downloads a document into a local file; filled by the HTTP client of the online services
// (online/online_hooks.cpp) when the engine library is loaded.
using THttpDownloadFn = bool (*)(const char* url, const char* file, DString* error, TMonitorProc* monitor);
// The same client's GET with a chosen user agent (null: its own), into memory (file null: the body
// replaces response) or into a file (name and type receive the answer's file name and content type;
// either may be null). Filled beside the downloader.
struct THttpPeticion {
    const char* url = nullptr;
    const char* agente = nullptr;
    const char* file = nullptr;
    DString* response = nullptr;
    DString* name = nullptr;
    DString* type = nullptr;
};
using THttpRequestFn = bool (*)(const THttpPeticion& request, DString* error, TMonitorProc* monitor);

// An "http://" document: downloaded at Open into a temporary file of its own, then read from there.
// Cannot be written. Close removes the temporary file.
class TFicheroZVK_http : public TFicheroZVK_Base {
public:
    ~TFicheroZVK_http() override;
    bool Open(const char* url, uint32_t& modo, DString* error, TMonitorProc* monitor) override;
    bool Close(DString* error) override;
    bool IsOpen() override { return inner && inner->IsOpen(); }
    bool Read(void* buffer, int32_t n, int32_t* count) override;
    bool Write(const void*, int32_t) override { return false; }
    bool Seek64(int64_t pos) override { return inner && inner->Seek64(pos); }
    bool Eof() override { return !inner || inner->Eof(); }
    int64_t Tell64() override { return inner ? inner->Tell64() : 0; }
    int64_t Size64() override { return inner ? inner->Size64() : 0; }

    const TStringNomFitx& TempPath() const { return temp; }
    static void SetDownloader(THttpDownloadFn fn);
    // The registered downloader, or null.
    static THttpDownloadFn Downloader();
    static void SetRequester(THttpRequestFn fn);
    // The registered request function, or null.
    static THttpRequestFn Requester();

private:
    std::unique_ptr<TFicheroZVK_stdio> inner;
    TStringNomFitx temp;
};
