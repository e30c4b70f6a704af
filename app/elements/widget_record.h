// Reading the compiled records of the widgets of this folder (the class's part after the element record,
// see element.h): flags are one byte, integers and floats four bytes little-endian, texts the file class's
// binary strings. Header only; every read goes through the file, so a record reader's bounds and sticky
// failure hold (the caller checks RecordReadFailed once at the end).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "app/uiengine/element_base/record_stream.h"
#include "base/buffered_file.h"
#include "base/dstring.h"

namespace widgets {

inline void ReadRecordFlag(TFicheroZVK& file, uint8_t& value) {
    unsigned char b = 0;
    file >> b;
    value = b != 0 ? 1 : 0;
}

inline void ReadRecordInt(TFicheroZVK& file, int32_t& value) {
    int v = 0;
    file >> v;
    value = v;
}

// A scale that is not a finite number reads as 0 (the skin scale), as no page can write one.
inline void ReadRecordScale(TFicheroZVK& file, float& value) {
    float v = 0.0f;
    file >> v;
    value = std::isfinite(v) ? v : 0.0f;
}

// Reads texts in order; false at the first that fails.
inline bool ReadRecordTexts(TFicheroZVK& file, std::initializer_list<DString*> texts) {
    for (DString* text : texts)
        if (!ReadRecordText(file, *text)) return false;
    return true;
}

} // namespace widgets
