// Folder listing and the few folder and file-stamp calls the folder iterator, the zip cache and the
// archive extraction need; the system search behind TIteradorFitx and the archive tools in base/.
#pragma once

#include <cstdint>
#include <string>

namespace orvan_platform {

// One entry of a folder listing.
struct DirEntry {
    std::string name;
    bool is_dir = false; // a real folder; a symbolic link is never reported as one
    bool hidden = false; // the name starts with '.' (the convention of this system)
    int64_t size = 0;    // bytes of a file, 0 for folders
    int64_t mtime = 0;   // last write, seconds since 1970 UTC
};

// An open search over the entries of one folder that match a pattern with '*' and '?' (ASCII case
// ignored; "*.*" matches every name, a final ".*" also names without a dot). "." and ".." come as
// the system gives them. One thread at a time.
class DirSearch {
public:
    DirSearch() = default;
    ~DirSearch();
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;

    // pattern is a folder, a separator and a name pattern; false when the folder cannot be read or
    // nothing matches.
    bool First(const char* pattern, DirEntry& entry);
    bool Next(DirEntry& entry);
    void Close();
    bool IsOpen() const { return dir_ != nullptr; }

private:
    bool Fill(const char* name, DirEntry& entry);

    void* dir_ = nullptr; // DIR*
    std::string folder_;
    std::string pattern_;
};

// Whether name matches a search pattern as DirSearch does.
bool MatchesSearchPattern(const char* pattern, const char* name);

// Size and last write (nanoseconds since 1970) of a file; false when it does not exist.
bool FileStamp(const char* path, int64_t& size, int64_t& mtime);

// Creates one folder; true when it exists afterwards.
bool MakeFolder(const char* path);
// Removes an empty folder.
bool RemoveFolder(const char* path);
// The entry exists as a symbolic link (which a recursive delete must not follow).
bool IsSymbolicLink(const char* path);

} // namespace orvan_platform
