#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"

// A PCM sound read from a RIFF/WAVE file.
struct WavSound {
    PcmFormat format;
    std::vector<uint8_t> samples; // whole frames only
};

// Walks the file's chunks (any order, any extra chunks, odd sizes padded), takes the format from the
// "fmt " chunk and the samples from the "data" chunk. Accepts uncompressed PCM (also in the
// extensible wrapper) with 1 or 2 channels and 8 or 16 bits; anything else is refused with a reason.
// A data chunk that claims more bytes than the file holds is cut to what is there.
bool ParseWav(const uint8_t* bytes, size_t size, WavSound& out, std::string* error = nullptr);
