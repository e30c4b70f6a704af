// The bounded stream of compiled pages (see record_stream.h).
#include "app/uiengine/element_base/record_stream.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/buffered_file.h"

namespace {

constexpr uint32_t kReadBinary = TFicheroZVK::kLee | TFicheroZVK::kBinario;
// The shortest string: its 16-bit length and its zero byte.
constexpr int32_t kShortestText = 3;
constexpr char kTextPastEnd[] = "a text of the record runs past the end of the file";

} // namespace

TPDAUIEngineRecordReader::TPDAUIEngineRecordReader(const void* data, int32_t length)
    : TFicheroZVKdatos(kReadBinary, data, length) {}

std::unique_ptr<TPDAUIEngineRecordReader> TPDAUIEngineRecordReader::ReadWhole(TFicheroZVK& file, DString& error) {
    const int64_t size = RecordBytesLeft(file);
    if (size < 0 || size > kMaxBytes) {
        error = "the file is too large for a compiled page";
        return nullptr;
    }
    // One byte more than needed, so that an empty file still has a block.
    void* data = std::malloc(size_t(size) + 1);
    if (!data) {
        error = "not enough memory for the compiled page";
        return nullptr;
    }
    if (size > 0 && !file.LeeBytes(data, int32_t(size))) {
        std::free(data);
        error = "the file cannot be read";
        return nullptr;
    }
    auto reader = std::make_unique<TPDAUIEngineRecordReader>(nullptr, 0);
    reader->Set_Datos_Lectura(data, int32_t(size), true);
    return reader;
}

char TPDAUIEngineRecordReader::fgetc_dir() {
    if (failed) return 0;
    if (LenQueda() <= 0) {
        Fail(nullptr);
        return 0;
    }
    return TFicheroZVKdatos::fgetc_dir();
}

bool TPDAUIEngineRecordReader::LeeTokenBin(void* buffer, int32_t n, TMonitorProc* monitor, int32_t block,
                                           int32_t* count) {
    if (failed) {
        if (count) *count = 0;
        if (buffer && n > 0) std::memset(buffer, 0, size_t(n));
        return false;
    }
    if (buffer && n >= 0 && n <= LenQueda()) {
        if (n > 0) std::memcpy(buffer, cPtr(), size_t(n));
        Posicionate(PosActual() + n);
        if (count) *count = n;
        return true;
    }
    if (TFicheroZVKdatos::LeeTokenBin(buffer, n, monitor, block, count)) return true;
    Fail(nullptr);
    return false;
}

bool TPDAUIEngineRecordReader::ReadText(DString& text) {
    // A file in a code page of its own converts its texts: the file class reads those.
    if (codepage > 0 || ancho_longitud != 2) {
        const int32_t start = PosActual();
        *this >> text;
        if (!failed && PosActual() - start >= kShortestText) return true;
        text = "";
        Fail(kTextPastEnd);
        return false;
    }
    text = "";
    if (failed) return false;
    if (LenQueda() < kShortestText) {
        Fail(nullptr);
        return false;
    }
    const uint8_t* p = cPtr();
    const int32_t length = int32_t(p[0]) | int32_t(p[1]) << 8;
    if (length + kShortestText > LenQueda()) {
        Fail(kTextPastEnd);
        return false;
    }
    // The text ends at its zero byte, as the file class reads it.
    if (p[2 + length] == 0) {
        text = reinterpret_cast<const char*>(p + 2);
    } else {
        text = std::string(reinterpret_cast<const char*>(p + 2), size_t(length)).c_str();
    }
    Posicionate(PosActual() + length + kShortestText);
    return true;
}

void TPDAUIEngineRecordReader::Fail(const char* why) {
    failed = true;
    if (reason.IsEmpty() && why && *why) reason = why;
}

DString TPDAUIEngineRecordReader::Reason() const {
    if (!reason.IsEmpty()) return reason;
    return DString(failed ? "the record ends before its last field" : "");
}

bool TPDAUIEngineRecordReader::Enter() {
    if (++depth <= kMaxDepth) return true;
    Fail("boxes are nested too deeply");
    return false;
}

bool RecordReadFailed(TFicheroZVK& file) {
    // A record reader's end is its sticky failure.
    return file.eof();
}

void FailRecord(TFicheroZVK& file, const char* why) {
    if (auto* reader = dynamic_cast<TPDAUIEngineRecordReader*>(&file)) reader->Fail(why);
}

bool ReadRecordText(TFicheroZVK& file, DString& text) {
    if (auto* reader = dynamic_cast<TPDAUIEngineRecordReader*>(&file)) return reader->ReadText(text);
    const int64_t start = file.PosActual64();
    file >> text;
    if (file.eof()) return false;
    if (file.PosActual64() - start >= kShortestText) return true;
    text = "";
    return false;
}

int64_t RecordBytesLeft(TFicheroZVK& file) {
    if (auto* reader = dynamic_cast<TPDAUIEngineRecordReader*>(&file)) return reader->Remaining();
    // A memory file knows its size only through the virtual operation; a file on disk may pass 2 GiB.
    const int64_t size = dynamic_cast<TFicheroZVKdatos*>(&file) ? file.FileSize() : file.FileSize64();
    return size - file.PosActual64();
}
