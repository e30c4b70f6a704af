// Ogg Vorbis to WAV conversion: the voice pack installer turns the Ogg members of a pack into the WAV
// files the sound thread plays. Decoding is libvorbisfile's.
#pragma once

#include <string>

class TStringNomFitx;

// Decodes an Ogg Vorbis file into a 16-bit PCM WAV file (the stream's channels and rate, 44-byte RIFF
// header). The WAV is written beside the destination and renamed over it only when the whole stream
// decoded, so a failure leaves no destination behind; answers false then, with the reason in error (when
// given) if the decoder library could not be loaded.
bool OggAWav(const TStringNomFitx& origen, const TStringNomFitx& destino, std::string* error = nullptr);
