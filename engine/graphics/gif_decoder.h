// The GIF decoder (GIF87a and GIF89a): reads the first image of a GIF file into a TDibIG as a top-down
// palette picture of 1, 4 or 8 bits per pixel. Called by the image reader (image_format.h) for files
// with the extension gif; safe on any thread (each call has its own state).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

class TDibIG;

// Reads the file name into dib. Non-zero on success. Failures put into error, each followed directly
// by the file name: "Error opening gif:" (the file cannot be opened), "Error 2 opening gif" (not a GIF
// signature), "Error 3 opening gif" (no image could be decoded). A damaged image keeps the rows
// decoded before the damage and still succeeds.
int LeeGIF(const TStringNomFitx& name, TDibIG& dib, DString& error);

// The same over a GIF held in memory; name only labels the error texts.
int LeeGIF_Memoria(const uint8_t* data, size_t length, TDibIG& dib, DString& error, const char* name = "");
