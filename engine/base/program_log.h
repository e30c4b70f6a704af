// The program log (a text file written entry by entry under a lock) and the program-wide warning call.
// Every subsystem logs through RegistraComun and warns through Warning_Orvandal; the engine facade owns the
// program log object and registers the warning receiver.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class TCriticalSectionZVK;

// One log file. The first TRegistra constructed becomes the process-wide program log that RegistraComun writes
// to (the engine facade's own log class takes that role with SetProgramLog as soon as it is built). Entries may
// come from any thread: each log serialises them with its own lock and closes the file after every entry.
class TRegistra {
public:
    // Default size past which the log is moved to its ".OLD" name and begun again.
    static constexpr int32_t kMaxSize = 500000;

    // name: the log file; a relative name goes into the application's log folder (with logFolderOnlyForEmpty
    // only an empty name does). quiet: no start banner, no start marker, no closing entry. noRotation: the file
    // grows without limit. numberedFallback: when the file cannot be opened use name-01 ... name-99.
    explicit TRegistra(const char* name, bool quiet = false, bool logFolderOnlyForEmpty = false,
                       bool noRotation = false, bool numberedFallback = false);
    TRegistra(const TRegistra&) = delete;
    TRegistra& operator=(const TRegistra&) = delete;
    virtual ~TRegistra();

    // Starts logging: entries written before are ignored. Unless quiet, writes the start banner.
    void Inicia();
    // Writes one entry on a new line; with stamp it begins with the local date and time and the indentation of
    // the nesting level. A final line feed of the text is dropped.
    void Escribe(const char* text, bool stamp);
    // A time-stamped entry.
    TRegistra& operator<<(const char* text);

    bool IsStarted() const { return started; }
    // The file the entries go to (after Inicia: the resolved path).
    std::string GetFileName() const;

    // The process-wide program log (null when none exists).
    static TRegistra* GetProgramLog();
    // Makes the given log the program log (the engine's own log class takes the role when it is built).
    static void SetProgramLog(TRegistra* log);

    // Every time-stamped entry is indented by three blanks per level.
    int32_t nesting = 0;
    // Size in bytes past which (less 3) the log rotates.
    int32_t maxSize = kMaxSize;

private:
    bool ResolvePath();
    std::FILE* OpenForEntry(const std::string& fileName, bool& dropEntry);
    void WriteEntry(const char* text, bool stamp);
    void Rotate();

    std::atomic<bool> started{false};
    bool datedName = false;
    bool pathResolved = false;
    bool quiet;
    bool logFolderOnlyForEmpty;
    bool rotate;
    bool numberedFallback;
    uint32_t startTick = 0;
    std::string name;
    std::string oldName;
    std::string openName; // the file the entry being written goes to
    std::unique_ptr<TCriticalSectionZVK> lock;
};

// Writes one entry to the program log; nothing when no program log exists or it has not been started.
void RegistraComun(const char* text, bool stamp);

// Receiver of warnings: (user data, code, text as logged, type). Called on the warning's thread.
using TFuncWarningOrvandal = void (*)(void* userData, int code, const char* text, int type);

// Logs a warning (prefixed with "     th->" off the main thread) and passes it to the registered receiver.
// Types 3 and 4 are passed on as 0 and 1; the same code again within 10 s of the last one passed on is then
// not passed on again.
void Warning_Orvandal(int code, const char* text, int type);
// Registers the one warning receiver (null clears it); the engine interface registers its own when none is.
void Warning_Orvandal_SetReceiver(TFuncWarningOrvandal func, void* userData);
// The registered receiver, null when none.
TFuncWarningOrvandal Warning_Orvandal_GetReceiver();
// The clock of the repeat filter, in UTC seconds (null: the system clock). Lets tests step through the 10 s.
void Warning_Orvandal_SetClock(double (*nowSeconds)());
