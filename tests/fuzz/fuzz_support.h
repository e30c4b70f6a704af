// What the fuzz targets share: a private scratch folder for the readers that take a path, an
// environment that keeps every target away from the user's own data, the shipped datum table, the
// splitting of one input into a few parts, and the check that ends a run like a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An invariant of the reader under test: when it fails, the run ends (abort) with the condition, its
// place and the note, which libFuzzer and the seed driver both report as a finding.
#define FUZZ_CHECK(condition, note)                                                                                    \
    ((condition) ? static_cast<void>(0) : ::fuzz::Falla(#condition, __FILE__, __LINE__, (note)))

namespace fuzz {

[[noreturn]] void Falla(const char* condition, const char* file, int line, std::string_view note);

// The process's own scratch folder (no final '/'), removed at exit. Made before the first input
// (LLVMFuzzerInitialize, defined here): the data root ($ORVAN_HOME) and the application-data folder
// then point inside it, and $ORVAN_DATA_DIR at the build's data folder unless it is set.
const std::string& Scratch();
// A path inside the scratch folder.
std::string Path(std::string_view name);
// Writes the bytes as the whole file name inside the scratch folder; its path.
std::string WriteFile(std::string_view name, std::string_view bytes);
// Removes the folder name inside the scratch folder with all it holds; its path.
std::string FreshFolder(std::string_view name);
// True when path names name or something below it inside the scratch folder.
bool IsInside(const std::string& path, const std::string& folder);

// The build's data folder (shipped and generated data files).
const char* DataFolder();
// Loads the shipped datum table into the engine's table once; projections, datum shifts and
// coordinate texts need it.
void LoadDatums();

// One input taken apart from the front: single bytes as selectors, then texts.
class Input {
public:
    Input(const uint8_t* data, size_t size) : bytes(reinterpret_cast<const char*>(data), size) {}
    // The next byte, 0 once the input is used up.
    uint8_t Byte();
    // The text up to the next byte sep (dropped), or the rest.
    std::string Until(char sep);
    // What is left.
    std::string Rest();
    std::string_view Left() const { return bytes; }

private:
    std::string_view bytes;
};

} // namespace fuzz
