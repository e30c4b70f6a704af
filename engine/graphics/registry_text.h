// LeeRegistroTexto: reads one text value of the system registry. The device shell asks it for the
// device model ("OrigName" under "\Ident" of the local machine). On this platform the registry is a
// small text file of ours (registry_text.cpp documents its form); absent keys and values answer false.
#pragma once

#include <cstdint>

#include "base/dstring.h"

// Root keys of the registry.
using TClaveRaizRegistro = uint32_t;
inline constexpr TClaveRaizRegistro kHKeyClassesRoot = 0x80000000u;
inline constexpr TClaveRaizRegistro kHKeyCurrentUser = 0x80000001u;
inline constexpr TClaveRaizRegistro kHKeyLocalMachine = 0x80000002u;
inline constexpr TClaveRaizRegistro kHKeyUsers = 0x80000003u;

// Reads the text value valueName of the key keyPath under root into result. False, with result
// untouched, when the key or the value is missing or cannot be read.
bool LeeRegistroTexto(TClaveRaizRegistro root, const DString& keyPath, const DString& valueName, DString& result);

// The file the registry is read from: "registry.ini" in $ORVAN_HOME, else in
// $XDG_DATA_HOME/orvanduvari (or ~/.local/share/orvanduvari), unless set here (empty: the default).
void SetRegistroTextoFichero(const char* path);
DString GetRegistroTextoFichero();
