// Built-in letter maps of the code page service, shared by its source files only.
#pragma once

#include <cstdint>

// The four maps of one family of code pages for bytes 0-255, used when a code page has no table.
struct TMapasCodepage {
    uint8_t simplifica[256];
    uint8_t simplifica_estricto[256];
    uint8_t mayusculas_ext[256];
    uint8_t minusculas_ext[256];
};

// Maps by code page: 1254, 1255 and 1256 have their own; UTF-8 and the multi-byte code pages touch
// only ASCII (their bytes above 127 are parts of characters); every other code page is read with the
// Western (Windows-1252) positions.
const TMapasCodepage& Mapas_Internos(int32_t codepage);

// The code page that a stored identifier stands for: 2 and negative values are the program default.
int32_t Codepage_Efectivo(int32_t codepage);

// UTF-16 and the double-byte code pages, whose bytes above 127 are never letters by themselves.
bool Es_Codepage_Multibyte(int32_t codepage);
