// File-system calls of the file utilities (base/file_utils.h) and the memory report
// (base/file_search.h) that the other platform files do not offer: moves, free space, file times,
// exclusive creation and the free physical memory.
#pragma once

#include <cstdint>
#include <string>

namespace orvan_platform {

// Renames from to to in one step (replacing to); across file systems the file is copied to a
// temporary name beside to, renamed over it, then from is deleted. False when from stays.
bool MoveFileTo(const char* from, const char* to);

// Bytes free for the user on the volume holding path; false when it cannot be read.
bool DiskFreeBytes(const char* path, uint64_t& bytes);
// The volume's bytes free for the user, its size and its bytes free in all; false when it cannot be read.
bool DiskSpaceBytes(const char* path, uint64_t& available, uint64_t& total, uint64_t& free);

// Last write of a file in seconds since 1970 (UTC); false when missing.
bool FileWriteTime(const char* path, int64_t& seconds);

// Creates path as a new empty file; false when it exists already (or cannot be made). Never
// follows a symbolic link planted at path.
bool CreateFileExclusive(const char* path);

// Removes a file or a symbolic link (never its target).
bool RemoveEntry(const char* path);

// Available physical memory in bytes (MemAvailable of the kernel), 0 when unknown.
uint64_t AvailablePhysicalMemory();

// Address space the process may still take in bytes: its limit (RLIMIT_AS, else the 47-bit user address
// space) less what it holds.
uint64_t AvailableVirtualMemory();

// Memory the process holds (its resident set) in bytes, 0 when unknown.
uint64_t ProcessMemoryInUse();

} // namespace orvan_platform
