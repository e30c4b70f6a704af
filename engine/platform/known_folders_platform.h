// Where the program's folders lie on this system: the data root (settings, log, user data), the
// folder of the installed files and the process's private temporary folder. Behind the known-folder
// table of base/known_folders.h.
#pragma once

#include <string>

namespace orvan_platform {

// The data root: $ORVAN_HOME when set and not empty, else $XDG_DATA_HOME/orvanduvari, else
// $HOME/.local/share/orvanduvari. Only the name; nothing is created.
std::string DataRootFolder();

// Creates the data root (and its missing parents) when it does not exist and, only when it had to be
// created, seeds it with a copy of the installed defaults (the files and folders under
// defaults_folder; existing files are never overwritten, symbolic links are not followed).
// True when the data root exists afterwards.
bool PrepareDataRoot(const std::string& root, const std::string& defaults_folder);

// The folder of the installed files (the program's data as installed).
std::string InstalledFolder();

// The full path of the running program (/proc/self/exe); empty when unknown.
std::string RunningProgramPath();

// The process's private temporary folder (made with mkdtemp under $TMPDIR on first use, mode 0700);
// empty when it cannot be made.
std::string PrivateTempFolder();

} // namespace orvan_platform
