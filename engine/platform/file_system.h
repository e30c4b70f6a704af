// The engine's only door to the operating system's files: path lookup with the case-insensitive
// fallback, attributes, folders, atomic replacement, and the two raw file kinds (descriptor and stdio
// stream) that the buffered-file back ends, the program log and the table readers in base/ sit on.
// Paths may use '\' or '/' as the separator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace orvan_platform {

// The path as the OS sees it: every '\' becomes '/'.
std::string NativePath(const char* path);

// Looks path up on disk. When it exists as written, it is returned in native form; otherwise each
// component is matched ignoring ASCII case in its folder (the data was made on a case-insensitive
// file system). Components that match nothing are kept as written, so the answer can name a file
// that is still to be created in an existing folder.
std::string ResolvePath(const char* path);

bool PathExists(const char* path);    // a file or folder (after the case-insensitive lookup)
bool IsDirectory(const char* path);   // an existing folder
bool IsRegularFile(const char* path); // an existing file that is not a folder
int64_t FileSizeOf(const char* path); // -1 when missing

// The read-only attribute is the absence of every write permission bit (root ignores permissions,
// so access(2) cannot tell).
bool IsReadOnly(const char* path);
// Whether this process may write into the file or folder: the effective user's access (faccessat with
// AT_EACCESS), so a folder of another owner and a read-only mount answer false whatever the mode bits say.
// False when the path is missing.
bool CanWrite(const char* path);
bool ClearReadOnly(const char* path); // gives the owner write permission; false when missing
bool SetReadOnly(const char* path);   // removes all write permission bits; false when missing
// Keeps a file to its owner: a missing file is created empty with mode 0600 whatever the umask; an
// existing one loses every permission bit of group and others. False when it can be neither.
bool MakeOwnerOnly(const char* path);

bool RemoveFile(const char* path);

// Replaces to by from in one step: from takes the permissions of the file to (when to is a file), its
// data is flushed to disk, it is renamed over to, then the folder entry is flushed. When anything
// fails both stay as they were (only from's permissions may have changed) and the answer is false.
bool ReplaceFile(const char* from, const char* to);

// The temporary copy of a save, made in the target's own folder so that the final rename stays on one file
// system: a new empty file named target + ".$$$" + "<pid>-<random>" (the writer's process number and six
// random letters), created exclusively (O_EXCL: never an existing file, never through a symbolic link)
// with mode 0666 less the umask, or 0600 with owner_only. The name goes to temp (native form). False
// when no such file could be made.
bool CreateTempBeside(const char* target, bool owner_only, std::string& temp);

// Removes what killed saves left beside target: the temporary copies of CreateTempBeside whose process
// no longer runs, and a plain target + ".$$$". Only files are removed, never folders. How many went.
int RemoveStaleTempsBeside(const char* target);

// Copies a file to a new name; fails without touching anything when the target exists.
bool CopyFileNew(const char* from, const char* to);

// Calls visit for every entry of folder except "." and ".."; is_dir is false for symbolic links to
// folders, so a walk built on it never follows a link. False when the folder cannot be read.
bool ListFolder(const char* folder, const std::function<void(const char* name, bool is_dir, int64_t size)>& visit);

// Calls visit with the name of every regular file in folder, in the order the system lists them; a
// symbolic link counts as what it points to, so a link to a file is listed and one to a folder is not.
// Folders, devices, pipes and sockets are passed over. False when the folder cannot be read.
bool ListFolderFiles(const char* folder, const std::function<void(const char* name)>& visit);

// Creates folder and every missing folder above it (permissions 0777 less the umask). True when
// folder exists as a folder afterwards; false when a part of it is a file or cannot be made.
bool MakeFolders(const char* folder);

// Reads a whole regular file into data. False (data emptied) when it is missing, not a regular file,
// holds more than max_bytes, or cannot be read to its end.
bool ReadWholeFile(const char* path, std::string& data, int64_t max_bytes);

// The error number of the last failed call of this thread.
int LastErrorNumber();

// Creates a new empty file with a unique name in the process's private temporary folder under
// $TMPDIR (made with mkdtemp, mode 0700, on first use); the name goes to path. Before every use the
// folder must still be a real folder of this user with mode 0700: one that was removed or replaced
// (by a symbolic link, say) is left alone and a new one is made. False when nothing could be made.
bool MakeTempFile(std::string& path, const char* suffix = ".dat");

// A file descriptor with 64-bit positions; moved, never copied. One thread at a time.
class SystemFile {
public:
    enum Access { kRead = 1, kWrite = 2, kReadWrite = 3 };
    enum Creation { kOpenExisting, kCreateAlways, kOpenAlways };

    SystemFile() = default;
    ~SystemFile();
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool Open(const char* path, Access access, Creation creation);
    bool Close(); // false when the OS reports that buffered data could not be written
    bool IsOpen() const { return fd_ >= 0; }
    int64_t Read(void* buffer, int64_t n);        // bytes read, -1 on error
    int64_t Write(const void* buffer, int64_t n); // bytes written, -1 on error
    int64_t Seek(int64_t pos, int whence);        // new position, -1 on error
    bool Truncate();                              // at the current position
    bool Sync();
    // Read and Write at pos, leaving the descriptor's own position where it was: one call each.
    int64_t ReadAt(void* buffer, int64_t n, int64_t pos);
    int64_t WriteAt(const void* buffer, int64_t n, int64_t pos);

private:
    int fd_ = -1;
};

// A runtime-library stream with 64-bit positions, opened after the case-insensitive lookup; null
// (with the error number kept) when it cannot be opened or path is a folder.
FILE* OpenStream(const char* path, const char* mode);
bool CloseStream(FILE* f); // false when the final flush or close failed
bool SeekStream(FILE* f, int64_t pos, int whence);
int64_t TellStream(FILE* f);

} // namespace orvan_platform

// The system's name for opening a runtime-library stream from an 8-bit path and a mode text: the same
// as orvan_platform::OpenStream, which the engine's own code calls.
FILE* Dfopen(const char* path, const char* mode);

namespace orvan_platform {
// Deletes a folder with everything below it (links are removed, never followed); false when the folder does
// not exist or something in it could not be deleted (what was deleted stays deleted).
bool RemoveFolderTree(const char* folder);
} // namespace orvan_platform
