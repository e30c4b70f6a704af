// Running a helper program of the desktop (the mail composer) and waiting for its end. The mail sending of
// the online services calls it; nothing here involves a shell.
#pragma once

#include <string>
#include <vector>

namespace orvan_platform {

// The full path of program looked up on PATH (an executable regular file), empty when none is found. A
// name holding a '/' is taken as it stands when it is executable.
std::string FindOnPath(const char* program);

// Runs the program at path with these arguments (each one argument of its own, no shell) and waits for
// its end. Its exit status, or -1 when it could not be started or ended by a signal.
int RunAndWait(const std::string& path, const std::vector<std::string>& arguments);

} // namespace orvan_platform
