// Positions and reads on a map file through the operations every file kind answers: the system file's
// 64-bit ones, else the virtual ones of a file held in memory (TFicheroZVKdatos).
#pragma once

#include <cstdint>

#include "base/buffered_file.h"

namespace red {

inline int64_t TamFichero(TFicheroZVK& f) {
    const int64_t t = f.FileSize64();
    return t > 0 ? t : int64_t(f.FileSize());
}

inline bool Situa(TFicheroZVK& f, int64_t pos) {
    if (pos < 0 || pos > TamFichero(f)) return false;
    if (f.Posicionate64(pos)) return true;
    return pos <= INT32_MAX && f.Posicionate(int32_t(pos)) && f.PosActual64() == pos;
}

inline bool LeePos(TFicheroZVK& f, int64_t pos, void* buffer, int32_t n) {
    return n >= 0 && pos >= 0 && n <= TamFichero(f) - pos && Situa(f, pos) && f.LeeBytes(buffer, n);
}

inline bool Salta(TFicheroZVK& f, int64_t n) {
    return n >= 0 && Situa(f, f.PosActual64() + n);
}

} // namespace red
