// WAV sounds.
#include "fuzz_support.h"
#include "platform/audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavSound sound;
    std::string error;
    // The result is ignored: a refused sound ends the run like a parsed one.
    ParseWav(data, size, sound, &error);
    return 0;
}
