// The packed elevation tile codec (DEM9): a tile of 16-bit signed elevations as a bit stream read from
// 32-bit little-endian words, least significant bit first. Every read is bounded by the stream: a tile
// whose stream ends early fails whole.
#pragma once

#include <cstddef>
#include <cstdint>

class TDibIG;

// Decodes a tile of width x |height| samples into output (rows of pitch samples, output_samples in
// all). 1 on success, -1 for a corrupt tile: a segment code of 4 or more (decoding stops after that
// row's first cell), a stream that ends early, or a tile that does not fit the output.
int Descomprime_DEM9(const uint8_t* stream, size_t length, int32_t width, int32_t height, int32_t pitch,
                     int16_t* output, size_t output_samples);
// Decodes into a 16-bit bitmap with its width, height and line size in bytes / 2 as the pitch.
int Descomprime_DEM9_Dib(const uint8_t* stream, size_t length, TDibIG& dib);
