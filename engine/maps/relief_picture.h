// The picture of an elevation model on its way to the screen (TRelieve::Pinta_Elemento, maps/relief.cpp): the
// DEM filters (maps/hill_shading.h) colour and shade the grid one pixel a sample, and the relief layer reads
// that picture at the screen's resolution but never finer than the samples. Where the view shows one sample
// over several screen pixels the picture is widened here by bilinear interpolation between the samples, so
// that the colours run smoothly from sample to sample instead of standing in blocks; by night its colours
// are darkened, so that the relief stays under the roads, labels and marker of the night palette.
//
// Method: a pixel of the picture spans its sample's cell, the sample at the pixel's centre: pixel X of a
// picture widened from w to W pixels takes, each way, the bilinear blend of the two samples around
// coordinate (X + 0.5) w / W - 0.5 (sample k lies at k), clamped to the first and the last sample.
// Pixels are RGB565 (the pictures the DEM filters make); each channel is blended with 8-bit weights and
// rounded, so a widened pixel is within one step of its channel of the exact blend.
#pragma once

class TDibIG;

// A night picture keeps this share (of 256) of each channel; a day picture all of it.
inline constexpr int kFactorNocheRelieve = 88;
inline constexpr int kFactorDiaRelieve = 256;

// Widens a 16-bit picture of samples to ancho x alto pixels (same row order) by bilinear interpolation
// between the samples, every channel scaled by factor / 256 on the way (OscureceRelieve in the same pass);
// false, with salida untouched, for a picture of another depth or an empty size.
bool AmpliaRelieve(const TDibIG& muestras, int ancho, int alto, TDibIG& salida, int factor = 256);

// Scales every channel of a 16-bit picture by factor / 256; other depths are left alone.
void OscureceRelieve(TDibIG& imagen, int factor);
