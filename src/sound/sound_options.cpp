/*
 * Holds the sound switches and the two volumes as plain globals, usable before a sound bank
 * exists. Volumes are kept only in stored form, and slider values are converted on the way in and
 * out. Effects read their volume at each play, so only a music change has to be pushed to the
 * stream.
 */
#include "sound/sound_options.h"

#include <algorithm>
#include <cmath>

#include "sound/music_stream.h"
#include "sound/sound_bank.h"

namespace {

int g_soundFlags = SOUND_FLAGS_START;
int g_storedVolume[2] = {VOLUME_START, VOLUME_START};

bool ValidChannel(int channel) {
    return channel == SOUND_CHANNEL_EFFECTS || channel == SOUND_CHANNEL_MUSIC;
}

} // namespace

int GetSoundFlags() { return g_soundFlags; }

void SetSoundFlags(int flags) { g_soundFlags = flags & (SOUND_EFFECTS_ON | SOUND_MUSIC_ON); }

int SliderToStoredVolume(int slider) {
    // Clamping keeps the root's argument from going negative. A slider of -5000 gives sqrt(5000) *
    // 100 - 10000, about -2928.9, which is cut to -2928.
    slider = std::clamp(slider, VOLUME_SILENT, VOLUME_FULL);
    // Whole steps k^2 - 10000 take an exact square root, so they convert without rounding error.
    return static_cast<int>(std::sqrt(static_cast<double>(slider + 10000)) * 100.0 - 10000.0);
}

int StoredVolumeToSlider(int stored) {
    stored = std::clamp(stored, VOLUME_SILENT, VOLUME_FULL);
    // A stored -2928 gives k = 70 and so -5100, not the -5000 it came from: values between whole
    // steps drop to the step below.
    const int k = (stored + 10000) / 100;
    return k * k - 10000;
}

int GetVolume(int channel) {
    return ValidChannel(channel) ? StoredVolumeToSlider(g_storedVolume[channel]) : 0;
}

void SetVolume(int channel, int slider) {
    if (!ValidChannel(channel)) return;
    const int stored = SliderToStoredVolume(slider);
    const bool changed = stored != g_storedVolume[channel];
    g_storedVolume[channel] = stored;
    if (channel == SOUND_CHANNEL_MUSIC && changed) {
        if (CSoundBank* bank = GetSoundBank())
            if (CMusicStream* music = bank->GetMusicStream()) music->ApplyVolume();
    }
}

int GetStoredVolume(int channel) { return ValidChannel(channel) ? g_storedVolume[channel] : 0; }

void ResetSoundOptions() {
    g_soundFlags = SOUND_FLAGS_START;
    g_storedVolume[0] = g_storedVolume[1] = VOLUME_START;
}
