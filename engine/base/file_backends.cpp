// The system-file, runtime-stream and HTTP back ends of TFicheroZVK.
#include "base/file_backends.h"

#include <atomic>

#include "base/buffered_file.h"

namespace {

// Both pointers stay null until a client is installed. They are atomic so that one thread can
// install a client while another opens a document.
std::atomic<THttpDownloadFn> g_downloader{nullptr};
std::atomic<THttpRequestFn> g_requester{nullptr};

constexpr uint32_t kLee = TFicheroZVK::kLee;
constexpr uint32_t kEscribe = TFicheroZVK::kEscribe;
constexpr uint32_t kAnyade = TFicheroZVK::kAnyade;
constexpr uint32_t kUpdate = TFicheroZVK::kUpdate;

} // namespace

// Exactly one of kLee, kEscribe and kAnyade must be set; other mixes return false and leave the
// outputs alone. Results are ORed into access and creation, so the caller must set both to zero
// first.
bool TFicheroZVK_Base::Calcula_Acces_y_Mode_win32(uint32_t modo, uint32_t& access, uint32_t& creation) {
    uint32_t bits = modo & (kLee | kEscribe | kAnyade);
    uint32_t a = 0;
    uint32_t c = 0;
    if (bits == kLee) {
        a = kAccesoLectura;
        c = kAbreExistente;
    } else if (bits == kEscribe) {
        a = kAccesoEscritura;
        c = kCreaSiempre;
    } else if (bits == kAnyade) {
        a = kAccesoLectura | kAccesoEscritura;
        c = kAbreSiempre;
    } else {
        return false;
    }
    // Update asks for both directions and merges a second creation value into the first instead of
    // replacing it. Open then accepts the result only if it equals one of its three known values.
    if (modo & kUpdate) {
        a = kAccesoLectura | kAccesoEscritura;
        c |= kCreaSiempre;
    }
    access |= a;
    creation |= c;
    return true;
}

// ---- System file ----

bool TFicheroZVK_win64::Open(const char* p, uint32_t& m, DString* error, TMonitorProc*) {
    uint32_t access = 0;
    uint32_t creation = 0;
    if (!Calcula_Acces_y_Mode_win32(m, access, creation)) return false;
    orvan_platform::SystemFile::Creation how;
    switch (creation) {
    case kAbreExistente:
        how = orvan_platform::SystemFile::kOpenExisting;
        break;
    case kCreaSiempre:
        how = orvan_platform::SystemFile::kCreateAlways;
        break;
    case kAbreSiempre:
        how = orvan_platform::SystemFile::kOpenAlways;
        break;
    default: // append with update: the system refuses it
        TFicheroZVK::ComposeStringError(error, (m & kEscribe) != 0, p);
        return false;
    }
    orvan_platform::SystemFile::Access acc =
        access == (kAccesoLectura | kAccesoEscritura)
            ? orvan_platform::SystemFile::kReadWrite
            : (access == kAccesoLectura ? orvan_platform::SystemFile::kRead : orvan_platform::SystemFile::kWrite);
    if (!file.Open(p, acc, how)) {
        TFicheroZVK::ComposeStringError(error, (m & kEscribe) != 0, p);
        return false;
    }
    // State is set only once the system has opened the file. The position starts at 0 whatever the
    // mode, and size is a snapshot that Seek64 later compares against.
    posicion = 0;
    size = Size64();
    modo = m;
    path = p ? p : "";
    fallo_escritura = false;
    return true;
}

// The file is closed first, so an earlier failed write cannot keep it open. Such a failure is
// remembered in fallo_escritura and makes Close return false even when closing itself works.
bool TFicheroZVK_win64::Close(DString* error) {
    bool ok = file.Close() && !fallo_escritura;
    if (!ok) TFicheroZVK::ComposeStringError(error, true, path.c_str());
    fallo_escritura = false;
    posicion = 0;
    return ok;
}

// A short read returns false but still counts: asking for 100 bytes with 30 left delivers 30,
// moves the position by 30 and sets count to 30. A system error leaves the position where it was
// and count at 0.
bool TFicheroZVK_win64::Read(void* buffer, int32_t n, int32_t* count) {
    if (count) *count = 0;
    if (n < 0) return false;
    int64_t r = file.ReadAt(buffer, n, posicion);
    if (r < 0) return false;
    posicion += r;
    if (count) *count = static_cast<int32_t>(r);
    return r == n;
}

// After a partial write the position moves past the bytes that were written, and the failure is
// kept for Close to report.
bool TFicheroZVK_win64::Write(const void* buffer, int32_t n) {
    int64_t w = n >= 0 ? file.WriteAt(buffer, n, posicion) : -1;
    if (w > 0) posicion += w;
    bool ok = n >= 0 && w == n;
    if (!ok) fallo_escritura = true;
    return ok;
}

// Nothing is asked of the system here: the stored position takes effect at the next ReadAt or
// WriteAt.
bool TFicheroZVK_win64::Seek64(int64_t pos) {
    if (!file.IsOpen() || pos < 0) return false;
    posicion = pos;
    // Read-only files answer a move past their end (as taken at opening) as a failure, though it is made.
    return (modo & kEscribe) || pos <= size;
}

int64_t TFicheroZVK_win64::Size64() {
    // Only the end is asked of the system: reads and writes go at the kept position, never at the
    // descriptor's.
    if (!file.IsOpen()) return -1;
    return file.Seek(0, SEEK_END);
}

// Truncate takes no position, so the descriptor, which reads and writes leave out of account, must
// first be moved to the kept one.
bool TFicheroZVK_win64::SetEndOfFile() {
    return file.IsOpen() && file.Seek(posicion, SEEK_SET) >= 0 && file.Truncate();
}

// ---- Runtime stream ----

const char* TFicheroZVK_stdio::ModoStream(uint32_t modo) {
    bool u = (modo & kUpdate) != 0;
    uint32_t bits = modo & (kLee | kEscribe | kAnyade);
    if (bits == kLee) return u ? "r+b" : "rb";
    if (bits == kEscribe) return u ? "w+b" : "wb";
    if (bits == kAnyade) return u ? "a+b" : "ab";
    if (u) return "r+b";
    throw "Error en TFicheroZVK::Abre";
}

TFicheroZVK_stdio::~TFicheroZVK_stdio() {
    if (stream) orvan_platform::CloseStream(stream);
}

// ModoStream runs first, so a mode it rejects throws before any file is touched. The stream member
// is overwritten, so an earlier stream must already be closed.
bool TFicheroZVK_stdio::Open(const char* p, uint32_t& m, DString* error, TMonitorProc*) {
    const char* mode = ModoStream(m);
    stream = orvan_platform::OpenStream(p, mode);
    if (!stream) {
        TFicheroZVK::ComposeStringError(error, (m & kEscribe) != 0, p);
        return false;
    }
    path = p ? p : "";
    return true;
}

// Buffered bytes may reach the disk only now, so a failure here can mean lost data. The pointer is
// cleared even then, which keeps the destructor from closing the stream twice.
bool TFicheroZVK_stdio::Close(DString* error) {
    if (!stream) return true;
    bool ok = orvan_platform::CloseStream(stream);
    stream = nullptr;
    if (!ok) TFicheroZVK::ComposeStringError(error, true, path.c_str());
    return ok;
}

// As in the system-file back end, a short read returns false while count tells how many bytes
// arrived.
bool TFicheroZVK_stdio::Read(void* buffer, int32_t n, int32_t* count) {
    if (count) *count = 0;
    if (!stream || n < 0) return false;
    size_t r = std::fread(buffer, 1, static_cast<size_t>(n), stream);
    if (count) *count = static_cast<int32_t>(r);
    return r == static_cast<size_t>(n);
}

bool TFicheroZVK_stdio::Write(const void* buffer, int32_t n) {
    if (!stream || n < 0) return false;
    return std::fwrite(buffer, 1, static_cast<size_t>(n), stream) == static_cast<size_t>(n);
}

bool TFicheroZVK_stdio::Seek64(int64_t pos) {
    if (stream) orvan_platform::SeekStream(stream, pos, SEEK_SET);
    return true;
}

// Measures by moving to the end, then goes back to the saved position so that the next read or
// write is not disturbed. Without a stream the size is 0, not the -1 of the system-file back end.
int64_t TFicheroZVK_stdio::Size64() {
    if (!stream) return 0;
    int64_t pos = orvan_platform::TellStream(stream);
    orvan_platform::SeekStream(stream, 0, SEEK_END);
    int64_t end = orvan_platform::TellStream(stream);
    orvan_platform::SeekStream(stream, pos, SEEK_SET);
    return end;
}

// ---- HTTP document ----

void TFicheroZVK_http::SetDownloader(THttpDownloadFn fn) {
    g_downloader.store(fn);
}

THttpDownloadFn TFicheroZVK_http::Downloader() {
    return g_downloader.load();
}

void TFicheroZVK_http::SetRequester(THttpRequestFn fn) {
    g_requester.store(fn);
}

THttpRequestFn TFicheroZVK_http::Requester() {
    return g_requester.load();
}

TFicheroZVK_http::~TFicheroZVK_http() {
    // The owning file closes first; this only guards against a temporary file left behind.
    if (inner) Close(nullptr);
}

// Fetches the whole document into a temporary file and then reads that file through a
// TFicheroZVK_stdio. After Open, inner is set only if both steps worked, and the other methods use
// it to tell whether a document is open.
bool TFicheroZVK_http::Open(const char* url, uint32_t& m, DString* error, TMonitorProc* monitor) {
    inner.reset();
    temp = "temp1.dat";
    DString local;
    // The downloader thus gets a string to write to even when the caller wants no error text.
    DString* err = error ? error : &local;
    // The pointer is loaded once, so the function tested for null is the one called below, even if
    // another thread replaces it meanwhile.
    THttpDownloadFn download = g_downloader.load();
    if (!download) {
        *err << " HTTP client not available";
        return false;
    }
    if (!temp.SetTempFile()) {
        TFicheroZVK::ComposeStringError(err, true, temp.nom_total());
        return false;
    }
    bool ok = download(url, temp.nom_total(), err, monitor);
    if (ok) {
        // The copy is only ever read: whatever the caller's mode, it must not be truncated.
        uint32_t read_mode = (m & ~(kEscribe | kAnyade | kUpdate)) | kLee;
        // With the mode reduced to kLee, ModoStream gives "rb". The caller's m keeps its own bits.
        inner = std::make_unique<TFicheroZVK_stdio>();
        ok = inner->Open(temp.nom_total(), read_mode, err, monitor);
        if (!ok) inner.reset();
    }
    // A failed download may leave a partial file, and Close does nothing without inner, so the
    // file has to be removed here.
    if (!ok) orvan_platform::RemoveFile(temp.nom_total());
    return ok;
}

// The stream is closed before the removal because Windows normally refuses to delete an open file.
// Either step failing gives false, and a second call finds no inner and returns true.
bool TFicheroZVK_http::Close(DString* error) {
    if (!inner) return true;
    bool ok = inner->Close(error);
    inner.reset();
    if (!orvan_platform::RemoveFile(temp.nom_total())) ok = false;
    return ok;
}

bool TFicheroZVK_http::Read(void* buffer, int32_t n, int32_t* count) {
    if (!inner) {
        if (count) *count = 0;
        return false;
    }
    return inner->Read(buffer, n, count);
}
