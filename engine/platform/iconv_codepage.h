// The system's code page conversion (glibc iconv) for Windows code page identifiers. Called by the
// code page service for every code page that has no table of its own.
#pragma once

#include <cstdint>

namespace orvan_platform {

// iconv charset name of a Windows code page identifier (0 and 1, the system ANSI code page, are
// Windows-1252 here); null when the identifier has no known name.
const char* Iconv_Nombre_Charset(int32_t codepage);

// n bytes -> UTF-16 into out (room units, no terminator written). Answers the units produced, or the
// units needed when out is null; -1 when the code page is unknown, the input is invalid or room is short.
int32_t Iconv_A_UTF16(int32_t codepage, const char* s, int32_t n, char16_t* out, int32_t room);

// n UTF-16 units -> bytes into out (room bytes, no terminator written). Answers the bytes produced, or the
// bytes needed when out is null; -1 when the code page is unknown, a unit has no byte form or room is short.
int32_t Iconv_De_UTF16(int32_t codepage, const char16_t* w, int32_t n, char* out, int32_t room);

} // namespace orvan_platform
