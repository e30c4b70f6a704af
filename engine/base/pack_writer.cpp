// The pack writer (see pack_writer.h).
//
// Layout (little-endian):
//   header         "Orvandal File Packet file" and a zero byte (26), version (4) = 1, index offset (8)
//   member records data size (8), name length (4), name, data
//   index          mark 0x5234AABB (4), count (4), per member: name length (2), name and a zero byte,
//                  record offset (8), data size (8)
#include "base/pack_writer.h"

#include <algorithm>
#include <cstring>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/pack_file.h"

namespace {

// The 25 letters of the header text and its zero byte make 26, and the version brings this to 30.
// With the 8-byte index offset after it, the first member record starts at byte 38.
constexpr int32_t kCabeceraMasVersion = TArchivoMultipleRead::kLongCabecera + 4;
constexpr int32_t kOffsetIndiceBytes = 8;
// Files are copied in blocks of this size.
constexpr int32_t kBloque = 1 << 16;

// Writes the low bytes of v, least significant first, whatever the machine's own byte order:
// 0x5234AABB in 4 bytes goes out as BB AA 34 52. Higher bytes are dropped without an error, and
// bytes must not exceed 8, the size of the buffer.
bool Pon(TFicheroZVK& f, uint64_t v, int bytes) {
    uint8_t b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = uint8_t(v >> (8 * i));
    return f.GuardaBytes(b, bytes);
}

bool NombreValido(const std::string& name) {
    return !name.empty() && name.size() <= TArchivoMultipleWrite::kNombreMax;
}

} // namespace

bool TArchivoMultipleWrite::AnyadeDatos(const std::string& name, std::string data) {
    if (!NombreValido(name)) return false;
    miembros.push_back({name, std::move(data), std::string()});
    return true;
}

// The file is not opened here, so a missing one only shows up in Escribe. An empty path is refused
// because it marks a member whose bytes are in memory.
bool TArchivoMultipleWrite::AnyadeFichero(const std::string& name, const std::string& path) {
    if (!NombreValido(name) || path.empty()) return false;
    miembros.push_back({name, std::string(), path});
    return true;
}

// Compares names exactly, case included. The adding methods don't call it, so a caller that wants
// unique names must ask first.
bool TArchivoMultipleWrite::Contiene(const std::string& name) const {
    return std::any_of(miembros.begin(), miembros.end(), [&](const TMiembro& m) { return m.name == name; });
}

bool TArchivoMultipleWrite::Escribe(const std::string& path, DString& error) const {
    // Sizes first: the index offset is written before the records.
    std::vector<int64_t> sizes;
    for (const TMiembro& m : miembros) {
        int64_t size = int64_t(m.data.size());
        if (!m.path.empty()) {
            TFicheroZVK in;
            if (!in.Abre(TStringNomFitx(m.path.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario, &error))
                return false;
            size = in.FileSize64();
        }
        sizes.push_back(size);
    }
    // For a single member "A" of 5 bytes: 38 + 8 + 4 + 1 + 5 = 56, where the index mark will
    // stand.
    int64_t offsetIndice = kCabeceraMasVersion + kOffsetIndiceBytes;
    for (size_t i = 0; i < miembros.size(); ++i)
        offsetIndice += 8 + 4 + int64_t(miembros[i].name.size()) + sizes[i];

    TFicheroZVK out;
    const uint32_t modo = TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal;
    if (!out.Abre(TStringNomFitx(path.c_str()), modo, &error)) return false;
    bool ok = true;
    // The call stands left of && so that it runs even after an earlier failure; ok then stays
    // false and is checked once, after the index.
    ok = out.GuardaBytes(TArchivoMultipleRead::kCabecera, TArchivoMultipleRead::kLongCabecera) && ok;
    ok = Pon(out, uint32_t(TArchivoMultipleRead::kVersion), 4) && ok;
    ok = Pon(out, uint64_t(offsetIndice), kOffsetIndiceBytes) && ok;
    std::vector<int64_t> offsets;
    std::vector<char> bloque;
    for (size_t i = 0; i < miembros.size(); ++i) {
        const TMiembro& m = miembros[i];
        offsets.push_back(out.PosActual64());
        ok = Pon(out, uint64_t(sizes[i]), 8) && ok;
        ok = Pon(out, m.name.size(), 4) && ok;
        ok = out.GuardaBytes(m.name.data(), int32_t(m.name.size())) && ok;
        if (m.path.empty()) {
            if (!m.data.empty()) ok = out.GuardaBytes(m.data.data(), int32_t(m.data.size())) && ok;
            continue;
        }
        TFicheroZVK in;
        // The index offset and this record's size are already written, so a file whose length
        // differs from the first pass would shift everything after it.
        if (!in.Abre(TStringNomFitx(m.path.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario, &error) ||
            in.FileSize64() != sizes[i]) {
            if (error.IsEmpty()) error << "The file " << m.path.c_str() << " changed while it was packed";
            out.CierraEx(false);
            return false;
        }
        bloque.resize(kBloque);
        // A file of 70000 bytes is copied as 65536 and then 4464; an empty file skips the loop.
        for (int64_t left = sizes[i]; left > 0;) {
            const int32_t n = int32_t(std::min<int64_t>(left, kBloque));
            if (!in.LeeBytes(bloque.data(), n)) {
                error << "Error reading " << m.path.c_str();
                out.CierraEx(false);
                return false;
            }
            ok = out.GuardaBytes(bloque.data(), n) && ok;
            left -= n;
        }
    }
    ok = Pon(out, TArchivoMultipleRead::kMarcaIndice, 4) && ok;
    ok = Pon(out, miembros.size(), 4) && ok;
    for (size_t i = 0; i < miembros.size(); ++i) {
        const TMiembro& m = miembros[i];
        ok = Pon(out, m.name.size(), 2) && ok;
        // The extra byte is the string's own terminator; the length written before it doesn't
        // count it.
        ok = out.GuardaBytes(m.name.c_str(), int32_t(m.name.size() + 1)) && ok;
        ok = Pon(out, uint64_t(offsets[i]), 8) && ok;
        ok = Pon(out, uint64_t(sizes[i]), 8) && ok;
    }
    if (!ok) {
        out.CierraEx(false);
        error << "Error writing " << path.c_str();
        return false;
    }
    // The new pack takes its final name only here, so a failure in this step also makes the whole
    // write fail.
    return out.CierraEx(true, &error);
}
