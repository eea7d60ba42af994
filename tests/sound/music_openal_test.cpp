// The music stream through real OpenAL (its loopback device, rendered on demand): the stream's
// refills must keep a streaming source fed past the length of its ring, and a track played once
// must fall silent and stop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/audio/openal_device.h"
#include "sound/music_stream.h"
#include "sound/sound_options.h"
#include "sound_fixtures.h"

namespace {

TEST(MusicThroughOpenAl, StreamsPastItsRingAndStopsAfterTheTrack) {
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenLoopback(44100);
    if (!device) GTEST_SKIP() << "no loopback support in this OpenAL";
    ResetSoundOptions();
    SetVolume(SOUND_CHANNEL_MUSIC, 0);
    const auto pack = std::filesystem::temp_directory_path() /
                      ("kelv_music_openal_" + std::to_string(::getpid()) + ".pak");
    const std::vector<uint8_t> ogg = soundtest::MakeOgg(10.0, 21);
    ASSERT_TRUE(soundtest::UsePack(pack, {{"Sounds/1.ogg", ogg}}));
    const std::vector<uint8_t> track = soundtest::DecodeOgg(ogg);

    CMusicStream stream;
    ASSERT_TRUE(stream.CreateDevice(device.get()));
    ASSERT_TRUE(stream.Open("Sounds/1.ogg"));
    stream.Play(false);

    // 30 frames a second for 14 seconds; keep the level of each second of output.
    constexpr int kStep = 1470;
    std::vector<float> out(size_t(kStep) * 2);
    std::vector<double> levels;
    double sum = 0;
    int frames = 0;
    for (int f = 0; f < 30 * 14; ++f) {
        ASSERT_TRUE(device->RenderFrames(out.data(), kStep));
        stream.Update();
        for (float v : out) sum += double(v) * v;
        frames += kStep;
        if (frames % 44100 == 0) {
            levels.push_back(std::sqrt(sum / (44100.0 * 2)));
            sum = 0;
        }
    }
    ASSERT_EQ(levels.size(), 14u);
    // The source track's own level, for comparison.
    double trackSum = 0;
    for (size_t i = 0; i + 1 < track.size(); i += 2) {
        const double v = int16_t(track[i] | (track[i + 1] << 8)) / 32768.0;
        trackSum += v * v;
    }
    const double trackLevel = std::sqrt(trackSum / double(track.size() / 2));
    for (int s = 1; s < 10; ++s) // the whole track, also after the ring's 7.4 seconds
        EXPECT_NEAR(levels[size_t(s)], trackLevel, trackLevel * 0.1) << "second " << s;
    for (int s = 11; s < 14; ++s) EXPECT_LT(levels[size_t(s)], 1e-4) << "second " << s;
    EXPECT_TRUE(stream.IsStopped());
    stream.Release();
    ResetSoundOptions();
    std::error_code ec;
    std::filesystem::remove(pack, ec);
}

} // namespace
