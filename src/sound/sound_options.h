#pragma once

// The player's sound options: the two switches and the two volumes. They live apart from the sound
// bank because the settings file is read before the bank exists, and the options dialog may change
// them at any time after.
//
// Volumes are stored in hundredths of a decibel (0 full volume, -10000 silent). The settings file and
// the options dialog use a slider value on a square-root scale instead, so that most of the slider's
// travel lies where the ear tells levels apart: stored = trunc(sqrt(slider + 10000) * 100 - 10000) and
// slider = ((stored + 10000) / 100)^2 - 10000 with integer division, which gives every whole step
// k^2 - 10000 back unchanged (a stored -1000 reads back as -1900).

inline constexpr int SOUND_EFFECTS_ON = 1; // bit 0 of the sound flags
inline constexpr int SOUND_MUSIC_ON = 2;   // bit 1
inline constexpr int SOUND_FLAGS_START = SOUND_EFFECTS_ON | SOUND_MUSIC_ON;

inline constexpr int SOUND_CHANNEL_EFFECTS = 0;
inline constexpr int SOUND_CHANNEL_MUSIC = 1;

inline constexpr int VOLUME_SILENT = -10000; // hundredths of a decibel
inline constexpr int VOLUME_FULL = 0;
inline constexpr int VOLUME_START = -1000;

int GetSoundFlags();
void SetSoundFlags(int flags);

// Slider values (-10000..0; values outside are clamped). Setting the music channel re-applies the
// music volume at once when the sound bank exists. A channel other than 0 or 1 is ignored (reads 0).
int GetVolume(int channel);
void SetVolume(int channel, int slider);

// The stored volume of a channel in hundredths of a decibel (what the bank plays at).
int GetStoredVolume(int channel);

// The two conversions on their own.
int SliderToStoredVolume(int slider);
int StoredVolumeToSlider(int stored);

// Back to the start values (flags 3, both volumes -1000); for start-up and tests.
void ResetSoundOptions();
