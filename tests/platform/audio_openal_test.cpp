#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/audio/openal_device.h"
#include "platform/audio/sound_device.h"

namespace {

constexpr int kRate = 44100;

std::vector<uint8_t> Mono16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(uint8_t(s & 0xff));
        out.push_back(uint8_t((uint16_t(s) >> 8) & 0xff));
    }
    return out;
}

double Rms(const std::vector<float>& stereo, size_t fromFrame, size_t toFrame) {
    double sum = 0;
    for (size_t i = fromFrame * 2; i < toFrame * 2; ++i) sum += double(stereo[i]) * stereo[i];
    return std::sqrt(sum / double((toFrame - fromFrame) * 2));
}

TEST(AudioGain, HundredthsOfADecibelToGain) {
    const std::pair<int, float> cases[] = {{0, 1.0f},           {-2000, 0.1f},  {-600, 0.501187f},
                                           {-9999, 1.0012e-5f}, {-10000, 0.0f}, {-20000, 0.0f}};
    for (const auto& [volume, gain] : cases)
        EXPECT_NEAR(VolumeToGain(volume), gain, gain * 1e-4f + 1e-9f) << volume;
}

// Renders through OpenAL's loopback device, so what the mixer really makes of a volume is measured.
TEST(OpenAlLoopback, EffectLevelFollowsTheVolumeInHundredthsOfADecibel) {
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenLoopback(kRate);
    if (!device) GTEST_SKIP() << "no loopback support in this OpenAL";
    // Two seconds of a steady 441 Hz tone at the effects' own rate.
    std::vector<int16_t> tone(22050 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(
            std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * 441.0 * double(i) / 22050.0)));
    const std::vector<uint8_t> pcm = Mono16(tone);
    const SoundBufferId id = device->CreateBuffer(PcmFormat{1, 22050, 16}, pcm.data(), pcm.size());
    ASSERT_NE(id, 0u);

    std::vector<float> out(size_t(kRate) * 2);
    auto levelAt = [&](int volume) {
        device->Stop(id);
        device->Rewind(id);
        device->SetVolume(id, volume);
        EXPECT_TRUE(device->Play(id, false));
        EXPECT_TRUE(device->RenderFrames(out.data(), kRate));
        // Skip the first 100 ms, where the mixer fades the source in.
        return Rms(out, kRate / 10, kRate);
    };
    const double loud = levelAt(-600);
    // The effect's own rate is honoured on an output at another rate: the tone keeps its pitch.
    int crossings = 0;
    for (size_t i = kRate / 10 + 1; i < size_t(kRate); ++i)
        crossings += (out[2 * i] < 0.0f) != (out[2 * (i - 1)] < 0.0f);
    EXPECT_NEAR(crossings / 2.0 / 0.9, 441.0, 3.0);
    const double quiet = levelAt(-1800);
    ASSERT_GT(loud, 0.01);
    EXPECT_NEAR(quiet / loud, std::pow(10.0, -1200.0 / 2000.0), 0.01);
    EXPECT_NEAR(levelAt(-10000), 0.0, 1e-6);
}

// A stereo effect keeps its two channels apart.
TEST(OpenAlLoopback, StereoEffectsKeepTheirChannels) {
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenLoopback(kRate);
    if (!device) GTEST_SKIP() << "no loopback support in this OpenAL";
    std::vector<int16_t> frames(size_t(kRate) * 2, 0);
    for (size_t i = 0; i < frames.size() / 2; ++i) // a tone on the left only
        frames[2 * i] = int16_t(
            std::lround(10000.0 * std::sin(2.0 * std::numbers::pi * 300.0 * double(i) / kRate)));
    const std::vector<uint8_t> pcm = Mono16(frames);
    const SoundBufferId id = device->CreateBuffer(PcmFormat{2, kRate, 16}, pcm.data(), pcm.size());
    ASSERT_NE(id, 0u);
    device->SetVolume(id, 0);
    ASSERT_TRUE(device->Play(id, false));
    std::vector<float> out(size_t(kRate / 2) * 2);
    ASSERT_TRUE(device->RenderFrames(out.data(), kRate / 2));
    double left = 0, right = 0;
    for (size_t i = kRate / 10; i < size_t(kRate / 2); ++i) {
        left += double(out[2 * i]) * out[2 * i];
        right += double(out[2 * i + 1]) * out[2 * i + 1];
    }
    EXPECT_GT(left, 0.0);
    EXPECT_GT(left, 10.0 * right);
}

// The streaming source: halves play in order, a half goes round again only when written anew, and a
// stream left without fresh halves stops at the start of the one it lacks.
TEST(OpenAlLoopback, StreamHalvesPlayInTurnAndStarveWithoutRefill) {
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::OpenLoopback(kRate);
    if (!device) GTEST_SKIP() << "no loopback support in this OpenAL";
    constexpr size_t kHalfFrames = 4410; // 0.1 s of mono 16-bit
    constexpr size_t kHalf = kHalfFrames * 2;
    const SoundBufferId id = device->CreateStreamBuffer(PcmFormat{1, kRate, 16}, kHalf * 2);
    ASSERT_NE(id, 0u);
    auto level = [&](int16_t value) { return Mono16(std::vector<int16_t>(kHalfFrames, value)); };
    ASSERT_TRUE(device->WriteHalf(id, 0, level(8000).data(), kHalf));
    ASSERT_TRUE(device->WriteHalf(id, 1, level(-8000).data(), kHalf));
    EXPECT_FALSE(device->WriteHalf(id, 2, level(0).data(), kHalf));
    EXPECT_FALSE(device->WriteHalf(id, 0, level(0).data(), kHalf - 2));
    device->SetVolume(id, 0);
    ASSERT_TRUE(device->Play(id, true));

    std::vector<float> out(kHalfFrames * 2 * 2); // up to two halves of stereo frames
    auto render = [&](size_t frames) {
        ASSERT_LE(frames, kHalfFrames * 2);
        device->RenderFrames(out.data(), int(frames));
    };
    render(kHalfFrames / 2);
    EXPECT_LT(device->GetPlayCursor(id), kHalf);
    // The mixer pans a mono source into both channels at its own gain: measure against it.
    const float unit = out[(kHalfFrames / 2 - 10) * 2] / 8000.0f;
    ASSERT_GT(unit, 0.0f);
    render(kHalfFrames); // now in half 1: half 0 has played
    EXPECT_GE(device->GetPlayCursor(id), kHalf);
    EXPECT_LT(out[(kHalfFrames - 10) * 2], 0.0f);
    ASSERT_TRUE(device->WriteHalf(id, 0, level(4000).data(), kHalf));
    render(kHalfFrames); // into the rewritten half 0
    EXPECT_LT(device->GetPlayCursor(id), kHalf);
    EXPECT_NEAR(out[(kHalfFrames - 10) * 2], 4000.0f * unit, 0.002f);
    EXPECT_TRUE(device->IsPlaying(id));

    render(kHalfFrames * 2); // half 1 was never rewritten: the stream runs dry
    EXPECT_FALSE(device->IsPlaying(id));
    EXPECT_EQ(device->GetPlayCursor(id), kHalf);
    EXPECT_NEAR(out[(kHalfFrames * 2 - 10) * 2], 0.0f, 1e-6f);

    // Refilled from where it stopped, it plays again.
    ASSERT_TRUE(device->WriteHalf(id, 1, level(2000).data(), kHalf));
    ASSERT_TRUE(device->WriteHalf(id, 0, level(1000).data(), kHalf));
    ASSERT_TRUE(device->Play(id, true));
    render(kHalfFrames / 2);
    EXPECT_TRUE(device->IsPlaying(id));
    EXPECT_NEAR(out[(kHalfFrames / 2 - 10) * 2], 2000.0f * unit, 0.002f);

    // Stop keeps the position; Play resumes.
    device->Stop(id);
    const size_t at = device->GetPlayCursor(id);
    render(kHalfFrames / 4);
    EXPECT_EQ(device->GetPlayCursor(id), at);
    EXPECT_TRUE(device->Play(id, true));
    EXPECT_TRUE(device->IsPlaying(id));
    device->DestroyBuffer(id);
    EXPECT_FALSE(device->IsPlaying(id));
}

// An output driver that does not exist leaves the game silent, not stopped. OpenAL reads its driver
// list once per process, so this runs in a fresh child process.
TEST(OpenAlDefault, NoUsableDriverMeansASilentDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            std::unique_ptr<SoundDevice> device = CreateSoundDevice();
            std::exit(device && !device->IsAvailable() &&
                              device->CreateBuffer(PcmFormat{}, nullptr, 0) == 0
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "runs silently");
}

// Tests run with the null output driver: the default device opens and plays into nothing.
TEST(OpenAlDefault, NullDriverOpensAndPlaysSilently) {
    std::unique_ptr<SoundDevice> device = CreateSoundDevice();
    ASSERT_NE(device, nullptr);
    const std::vector<uint8_t> pcm = Mono16(std::vector<int16_t>(2205, 1000));
    const SoundBufferId id = device->CreateBuffer(PcmFormat{1, 22050, 16}, pcm.data(), pcm.size());
    if (device->IsAvailable()) {
        EXPECT_NE(id, 0u);
        device->SetVolume(id, -1200);
        EXPECT_EQ(device->GetVolume(id), -1200);
        EXPECT_TRUE(device->Play(id, false));
    } else {
        EXPECT_EQ(id, 0u);
    }
    device->DestroyBuffer(id);
}

} // namespace
