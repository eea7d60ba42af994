// The sounds of the built pack, read through the game's own pack layer, WAV reader and music
// stream: every effect present with a canonical header and audible samples, every track an Ogg
// Vorbis stream the game opens as 44.1 kHz stereo, of a sensible length.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "platform/audio/fake_sound_device.h"
#include "platform/audio/wav_reader.h"
#include "sound/music_stream.h"
#include "sound/sound_bank.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

class ShippedSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        savedLoc_ = PakLocFolder();
        PakSetLocFolder(""); // only what the pack itself holds
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
    }
    static void TearDownTestSuite() { PakSetLocFolder(savedLoc_); }
    static std::string savedLoc_;
};
std::string ShippedSounds::savedLoc_;

TEST_F(ShippedSounds, EveryEffectIsACanonicalMonoWavWithSound) {
    std::set<std::string> files;
    for (const SoundEffectEntry& e : SoundEffectTable())
        if (e.file) files.insert(e.file);
    ASSERT_EQ(files.size(), 17u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> b;
        ASSERT_TRUE(PakReadAll(name, b)) << "missing from the pack";
        ASSERT_GE(b.size(), 46u);
        // The canonical 44-byte header: RIFF, one 16-byte PCM format chunk, then the data chunk.
        EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le32(b, 16), 16u);
        EXPECT_EQ(Le16(b, 20), 1); // PCM
        EXPECT_EQ(Le16(b, 22), 1); // mono
        EXPECT_EQ(Le32(b, 24), 22050u);
        EXPECT_EQ(Le32(b, 28), 44100u); // bytes per second
        EXPECT_EQ(Le16(b, 32), 2);      // block align
        EXPECT_EQ(Le16(b, 34), 16);
        EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
        EXPECT_EQ(Le32(b, 40), b.size() - 44);

        WavSound sound;
        std::string why;
        ASSERT_TRUE(ParseWav(b.data(), b.size(), sound, &why)) << why;
        const size_t n = sound.samples.size() / 2;
        const double seconds = double(n) / 22050.0;
        EXPECT_GE(seconds, 0.02);
        EXPECT_LE(seconds, 3.0);
        int peak = 0;
        std::vector<int16_t> s(n);
        std::memcpy(s.data(), sound.samples.data(), n * 2);
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 3000) << "too quiet to hear";
        EXPECT_LT(peak, 32767) << "clipped";
        // Starts and ends at rest, so playing it does not click.
        EXPECT_LT(std::abs(int(s.front())), 200);
        EXPECT_LT(std::abs(int(s.back())), 200);
    }
}

TEST_F(ShippedSounds, EveryTrackOpensAsStereo44kAndLastsOneToTwoMinutes) {
    FakeSoundDevice device;
    CMusicStream stream;
    ASSERT_TRUE(stream.CreateDevice(&device));
    std::set<long> serials;
    for (int track = 1; track <= MUSIC_TRACK_COUNT; ++track) {
        const std::string name = MusicTrackFileName(track);
        SCOPED_TRACE(name);
        ASSERT_TRUE(stream.Open(name)) << "the game cannot open it";
        EXPECT_EQ(stream.Channels(), 2);
        EXPECT_EQ(stream.SampleRate(), 44100);
        stream.Close();

        // Its length and level, decoded from the packed bytes (handed over whole, so not seekable).
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(PakReadAll(name, bytes));
        OggVorbis_File vf;
        ASSERT_EQ(ov_open_callbacks(nullptr, &vf, reinterpret_cast<const char*>(bytes.data()),
                                    long(bytes.size()), OV_CALLBACKS_NOCLOSE),
                  0);
        serials.insert(ov_serialnumber(&vf, -1));
        double sum = 0;
        size_t count = 0;
        int peak = 0;
        char buf[8192];
        int section = 0;
        long got;
        while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
            const size_t samples = size_t(got) / 2;
            for (size_t i = 0; i < samples; ++i) {
                int16_t v;
                std::memcpy(&v, buf + 2 * i, 2);
                sum += double(v) * v;
                peak = std::max(peak, std::abs(int(v)));
            }
            count += samples;
        }
        EXPECT_EQ(got, 0) << "decoding stopped with an error";
        const double seconds = double(count) / 2.0 / 44100.0;
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        const double rms = std::sqrt(sum / double(std::max<size_t>(count, 1)));
        EXPECT_GT(rms, 800.0) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
        ov_clear(&vf);
    }
    EXPECT_EQ(serials.size(), size_t(MUSIC_TRACK_COUNT))
        << "each track carries its own serial number";
    stream.Release();
}

} // namespace
