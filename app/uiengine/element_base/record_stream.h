// TPDAUIEngineRecordReader: the memory stream a compiled page (".qpage") is read from. The page, its boxes and
// every element read their records from it in order with the file class's typed reads; this stream bounds
// them: a read past the end fails and the failure is sticky (every later read fails, eof answers true), so
// a cut or lying file ends the load instead of being read as zeros. Records never push characters back, so
// reads take the bytes straight from the block. It also keeps the nesting depth of the
// boxes being read and the first reason a reader gave for stopping. Made by whoever opens a compiled page
// (the page, a user control, the skin compiler's checks); UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/memory_file.h"

class TPDAUIEngineRecordReader : public TFicheroZVKdatos {
public:
    // Boxes nested deeper than this are refused, as the XML reader refuses deeper elements.
    static constexpr int kMaxDepth = 1000;
    // A compiled page larger than this is not one (pages hold a few hundred elements of about 200 bytes).
    static constexpr int64_t kMaxBytes = 64 * 1024 * 1024;

    // Reads the caller's bytes, which are not copied and must outlive the reader.
    TPDAUIEngineRecordReader(const void* data, int32_t length);
    // Reads the rest of an open file whole into memory owned by the reader; null with the reason in error
    // when it cannot be read or is larger than kMaxBytes.
    static std::unique_ptr<TPDAUIEngineRecordReader> ReadWhole(TFicheroZVK& file, DString& error);

    char fgetc_dir() override;
    bool eof() override { return failed || TFicheroZVKdatos::eof(); }
    bool LeeTokenBin(void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0,
                     int32_t* count = nullptr) override;

    // A string of the record (16-bit length, the bytes, a zero byte); a length past the end fails.
    bool ReadText(DString& text);
    // Marks the stream failed; the first reason given is kept.
    void Fail(const char* why);
    bool Failed() const { return failed; }
    // Why reading stopped: the first reason given, or that the record ended early.
    DString Reason() const;
    // Bytes left to read (0 once failed).
    int32_t Remaining() const { return failed ? 0 : LenQueda(); }
    // One more box level: false (and failed) past kMaxDepth.
    bool Enter();
    void Leave() { --depth; }

private:
    bool failed = false;
    DString reason;
    int depth = 0;
};

// Whether reading a record from file has failed: a record reader's sticky failure, any other file's end.
bool RecordReadFailed(TFicheroZVK& file);
// Gives the reason to a record reader; other files keep none.
void FailRecord(TFicheroZVK& file, const char* why);
// Bytes from the file's position to its end, for a memory file as for a file on disk.
int64_t RecordBytesLeft(TFicheroZVK& file);
// Reads a string of a record (the file class's binary string). A length the rest of the file cannot hold
// fails the record: the file class itself only answers an empty text for it and reads on after the length.
// Records read their strings through this.
bool ReadRecordText(TFicheroZVK& file, DString& text);
