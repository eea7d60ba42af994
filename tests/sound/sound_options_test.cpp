#include <gtest/gtest.h>

#include "sound/sound_options.h"

namespace {

struct VolumeCase {
    int slider;
    int stored;
    int readBack;
};

TEST(SoundOptions, SliderAndStoredVolumesConvertBothWays) {
    const VolumeCase cases[] = {
        {-1900, -1000, -1900}, // the start value: a whole step reads back unchanged
        {-5000, -2928, -5100}, // between steps: rounds down to the step below
        {0, 0, 0},
        {-10000, -10000, -10000},
        {-9999, -9900, -9999},    // sqrt(1) = 1: the first step above silence
        {-19, -9, -199},          // just under full volume: truncated toward zero
        {-20000, -10000, -10000}, // below the range: clamped to silence
        {500, 0, 0},              // above the range: clamped to full volume
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.slider);
        ResetSoundOptions();
        SetVolume(SOUND_CHANNEL_MUSIC, c.slider);
        EXPECT_EQ(GetStoredVolume(SOUND_CHANNEL_MUSIC), c.stored);
        EXPECT_EQ(GetVolume(SOUND_CHANNEL_MUSIC), c.readBack);
        EXPECT_EQ(GetStoredVolume(SOUND_CHANNEL_EFFECTS),
                  VOLUME_START); // the other channel is untouched
    }
}

TEST(SoundOptions, EveryWholeStepIsStableThroughASecondSave) {
    for (int k = 0; k <= 100; ++k) {
        const int slider = k * k - 10000;
        SetVolume(SOUND_CHANNEL_EFFECTS, slider);
        ASSERT_EQ(GetVolume(SOUND_CHANNEL_EFFECTS), slider) << k;
    }
    // Any value settles after one round trip, so a settings file written twice holds the same number.
    for (int v = -10000; v <= 0; v += 37) {
        SetVolume(SOUND_CHANNEL_EFFECTS, v);
        const int once = GetVolume(SOUND_CHANNEL_EFFECTS);
        SetVolume(SOUND_CHANNEL_EFFECTS, once);
        ASSERT_EQ(GetVolume(SOUND_CHANNEL_EFFECTS), once) << v;
    }
    ResetSoundOptions();
}

TEST(SoundOptions, StartValuesFlagsAndBadChannels) {
    ResetSoundOptions();
    EXPECT_EQ(GetSoundFlags(), 3);
    EXPECT_EQ(GetVolume(0), -1900);
    EXPECT_EQ(GetVolume(1), -1900);
    SetSoundFlags(SOUND_MUSIC_ON);
    EXPECT_EQ(GetSoundFlags(), 2);
    SetVolume(2, -100); // no such channel: ignored
    SetVolume(-1, -100);
    EXPECT_EQ(GetVolume(2), 0);
    EXPECT_EQ(GetStoredVolume(0), VOLUME_START);
    EXPECT_EQ(GetStoredVolume(1), VOLUME_START);
    ResetSoundOptions();
}

} // namespace
