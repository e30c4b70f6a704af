// A program log of the test's own, written into a file the test reads back; the previous program log
// comes back when it ends.
#pragma once

#include <string>

#include "base/program_log.h"
#include "test_support/temp_folder.h"

namespace test_support {

// Makes a quiet log on path, starts it and makes it the program log until destroyed. Owned by one test;
// the log itself may be written from any thread.
class CapturedProgramLog {
public:
    explicit CapturedProgramLog(const std::string& path, bool noRotation = false)
        : file(path), previous(TRegistra::GetProgramLog()), log(path.c_str(), true, false, noRotation) {
        log.Inicia();
        TRegistra::SetProgramLog(&log);
    }
    ~CapturedProgramLog() { TRegistra::SetProgramLog(previous); }
    CapturedProgramLog(const CapturedProgramLog&) = delete;
    CapturedProgramLog& operator=(const CapturedProgramLog&) = delete;

    // What the log file holds now.
    std::string Text() const { return Slurp(file); }
    const std::string& Path() const { return file; }

private:
    std::string file;
    TRegistra* previous;
    TRegistra log;
};

} // namespace test_support
