#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit PCM as one Ogg Vorbis stream in memory. The serial number is given, and
// nothing else varies between runs, so the same samples always give the same bytes (the pack build
// relies on that). Quality is vorbisenc's VBR scale (-0.1 .. 1.0). Empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const int16_t* samples, size_t frames, int channels, int rate,
                                     float quality, int serial);
