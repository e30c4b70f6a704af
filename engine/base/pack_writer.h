// Writer of the program's pack files ("Orvandal File Packet file"), the format the pack reader
// (pack_file.h) reads: used by tools/packfile and by the program's skin compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"

// Collects members (bytes held in memory or files read when the pack is written) and writes them in the
// order added. Made and owned by its user; one thread at a time.
class TArchivoMultipleWrite {
public:
    // Longest member name: the index keeps it in 16 bits.
    static constexpr size_t kNombreMax = 0xFFFF;

    // A member from bytes (copied). False for an empty or too long name.
    bool AnyadeDatos(const std::string& name, std::string data);
    // A member from a file, read when the pack is written. False for an empty or too long name.
    bool AnyadeFichero(const std::string& name, const std::string& path);
    // Members whose name is already there.
    bool Contiene(const std::string& name) const;
    size_t Miembros() const { return miembros.size(); }

    // Writes the pack to path through a temporary file renamed over it, so a failed write leaves any old
    // pack as it was; false with the reason in error.
    bool Escribe(const std::string& path, DString& error) const;

private:
    struct TMiembro {
        std::string name;
        std::string data;
        std::string path; // empty: data holds the bytes
    };
    std::vector<TMiembro> miembros;
};
