/*
 * Converts volumes to gain and chooses the real or silent sound output.
 */
#include "platform/audio/sound_device.h"

#include <cmath>
#include <cstdio>

#include "platform/audio/openal_device.h"

float VolumeToGain(int hundredthsDb) {
    if (hundredthsDb <= SOUND_VOLUME_MIN) return 0.0f;
    // 2000 hundredths are 20 dB, a factor of ten in amplitude: -2000 gives 0.1.
    return float(std::pow(10.0, double(hundredthsDb) / 2000.0));
}

std::unique_ptr<SoundDevice> CreateSoundDevice() {
    if (std::unique_ptr<OpenAlDevice> device = OpenAlDevice::Open()) return device;
    std::fputs("Sound: no audio output could be opened; the game runs silently.\n", stderr);
    return std::make_unique<SilentSoundDevice>();
}
