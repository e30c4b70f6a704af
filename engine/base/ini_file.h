// TIniManager: one ini file of "[section]" headers and "key=value" lines held in memory, with a
// read-only ".default" layer beside it. The settings file "gps.ini", its profile copies and every
// other ini file of the engine are read and written only through it, so this is the ini syntax of
// the whole system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dstring.h"

class TCriticalSectionZVK;

// One section of an ini text: its name, the offset of its '[' and the offsets of its key lines.
struct TSeccionIni {
    DString name;
    int position = 0;
    std::vector<int> key_lines;
};

// The manager keeps the whole user text and edits it in place, so comments, blank lines, order and
// unknown lines survive. Changes are written back at most once every 10 seconds while they come in,
// and always on Flush and at destruction; a write goes through a temporary copy renamed over the
// file, so a crash leaves either the old file or the new one whole.
//
// Owned by its user (the settings file object); any thread may call it, every operation holds the
// manager's own re-entrant lock.
class TIniManager {
public:
    static constexpr int kSegundosEntreEscrituras = 10;
    static constexpr int kMaxSaltosSeguidos = 4; // longer runs of line breaks are cut to this
    static constexpr int kWarningAbrir = 46001;  // the file cannot be opened for writing
    static constexpr int kWarningCerrar = 46002; // writing or replacing the file failed
    static constexpr const char* kExtDefault = "default";
    static constexpr char kSufijoReemplazo = '2'; // "gps.ini2" replaces "gps.ini" when opening

    TIniManager();
    virtual ~TIniManager();
    TIniManager(const TIniManager&) = delete;
    TIniManager& operator=(const TIniManager&) = delete;

    // Reads the user file (after a leftover replacement copy took its place) and the default file;
    // a missing user file is replaced by fallback's content (written at the next save) or created
    // empty. Always true.
    bool Open(const char* path, const char* fallback);
    // Deletes the file at path, then Open.
    bool Recreate(const char* path, const char* fallback);

    // The value of key in section: from the user file, else from the default layer. out is untouched
    // when the key is found in neither.
    bool GetValue(DString& out, const char* section, const char* key);
    // Writes the value into the user text. A key that is empty, starts with a blank, '[' or ';', or
    // holds '=' or a line break, and a section name with ']' or a line break, are refused (false):
    // they would not be found again or would add lines. Line breaks in the value are dropped.
    bool SetValue(const char* section, const char* key, const char* value);
    // Marks the text modified and writes it when the last write is more than 10 seconds old.
    void SetModified();
    // Writes the text when modified; false when the write failed (the text then stays modified and
    // is written again at the next SetModified or Flush).
    bool Flush();

    bool Modified() const { return modified; }
    bool Opened() const { return opened; }
    const DString& Path() const { return path; }
    // The user text as it stands in memory.
    DString Text() const;
    // Seconds since 1970 (UTC) for the write window; null: the system clock. The last write counts
    // as now. For tests.
    void SetReloj(double (*now)());
    // Keeps the file to its owner (mode 0600): the file made by Open and every save with its
    // temporary copy; a wider mode of an existing file is narrowed at the next save. Set before Open.
    void SetPrivado(bool value) { privado = value; }

private:
    bool FlushLocked();
    double Ahora() const;

    std::string text;
    std::vector<TSeccionIni> sections;
    std::vector<TSeccionIni> default_sections;
    std::string default_text;
    DString path;
    bool modified = false;
    bool opened = true;
    double last_write = 0; // seconds since 1970 (UTC)
    double (*reloj)() = nullptr;
    bool privado = false;
    std::unique_ptr<TCriticalSectionZVK> lock;
};
