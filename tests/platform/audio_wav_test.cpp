/*
 * Builds small WAV files in memory, byte by byte, and checks what ParseWav makes of them. Format
 * bodies from Fmt go with sample bytes into Riff, which wraps its entries through Chunk and takes
 * the size fields from the real lengths. One table pairs playable files with the format and
 * samples they must yield, and another lists files that must be refused with a reason. Damage that
 * the builders can't express, such as a wrong block align or a cut-off end, is patched into the
 * finished bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/wav_reader.h"

namespace {

// The lowest byte goes first whatever the host's byte order: 22050 is 0x5622 and becomes 22 56 00
// 00.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// The tag must have at least four characters, hence the trailing space in "fmt ". The size field
// holds the unpadded length, and an odd body is followed by one zero byte so that the next chunk
// starts at an even offset: three bytes are stored as size 3 and take up four.
void Chunk(std::vector<uint8_t>& v, const char* tag, const std::vector<uint8_t>& body) {
    v.insert(v.end(), tag, tag + 4);
    Put32(v, uint32_t(body.size()));
    v.insert(v.end(), body.begin(), body.end());
    if (body.size() & 1) v.push_back(0);
}
// The fixed fields take 16 bytes: tag at 0, channels at 2, rate at 4, byte rate at 8, block align
// at 12, bits at 14. Tests patch bytes by these offsets, so the order must stay.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         size_t extra = 0) {
    std::vector<uint8_t> f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    // For stereo 16-bit at 44100 this gives 176400 bytes a second, and the block align below gives
    // 4.
    Put32(f, rate * channels * bits / 8);
    Put16(f, uint16_t(channels * bits / 8));
    Put16(f, bits);
    f.resize(f.size() + extra, 0);
    return f;
}
std::vector<uint8_t> Riff(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
    for (const auto& [tag, data] : chunks) Chunk(body, tag, data);
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // Counts the WAVE tag and the chunks, but not the eight bytes of the RIFF tag and this size.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

const std::vector<uint8_t> kSamples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

struct GoodCase {
    const char* what;
    std::vector<uint8_t> file;
    int channels, rate, bits;
    std::vector<uint8_t> samples;
};

TEST(WavReader, WalksChunksAndHonoursTheFormat) {
    std::vector<uint8_t> extensible = Fmt(0xFFFE, 2, 48000, 16, 24);
    extensible[16] = 22;            // cbSize
    // Offset 24 lies behind the fixed fields, cbSize, the valid bits and the channel mask. The
    // later sub-format bytes stay zero, so the parser must not insist on them.
    extensible[16 + 2 + 2 + 4] = 1; // sub-format: PCM
    // The 8-bit and odd-length cases both carry three data bytes and a pad byte that must not
    // reach the samples. One-byte frames keep all three, two-byte frames only two.
    const GoodCase cases[] = {
        {"canonical mono", Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"data", kSamples}}), 1, 22050, 16,
         kSamples},
        {"stereo keeps both channels", Riff({{"fmt ", Fmt(1, 2, 44100, 16)}, {"data", kSamples}}),
         2, 44100, 16, kSamples},
        {"8-bit at its own rate",
         Riff({{"fmt ", Fmt(1, 1, 11025, 8)}, {"data", {9, 8, 7}}}),
         1,
         11025,
         8,
         {9, 8, 7}},
        {"an extra chunk before the data",
         Riff({{"fmt ", Fmt(1, 1, 22050, 16)},
               {"LIST", std::vector<uint8_t>(30, 0xEE)},
               {"data", kSamples}}),
         1, 22050, 16, kSamples},
        {"several extra chunks, one odd-sized",
         Riff({{"JUNK", {1, 2, 3}},
               {"fmt ", Fmt(1, 1, 22050, 16)},
               {"fact", {0, 0, 0, 0}},
               {"cue ", {5}},
               {"data", kSamples}}),
         1, 22050, 16, kSamples},
        {"format chunk with extra bytes",
         Riff({{"fmt ", Fmt(1, 1, 22050, 16, 2)}, {"data", kSamples}}), 1, 22050, 16, kSamples},
        {"data before format", Riff({{"data", kSamples}, {"fmt ", Fmt(1, 1, 22050, 16)}}), 1, 22050,
         16, kSamples},
        {"extensible PCM", Riff({{"fmt ", extensible}, {"data", kSamples}}), 2, 48000, 16,
         kSamples},
        {"odd data length cut to whole frames",
         Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"data", {1, 2, 3}}}),
         1,
         22050,
         16,
         {1, 2}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        WavSound sound;
        std::string why;
        ASSERT_TRUE(ParseWav(c.file.data(), c.file.size(), sound, &why)) << why;
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.sampleRate, c.rate);
        EXPECT_EQ(sound.format.bitsPerSample, c.bits);
        EXPECT_EQ(sound.samples, c.samples);
    }
}

TEST(WavReader, DataChunkLongerThanTheFileIsCutToWhatIsThere) {
    std::vector<uint8_t> file = Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"data", kSamples}});
    file.erase(file.end() - 5, file.end()); // truncated in the middle of the samples
    WavSound sound;
    ASSERT_TRUE(ParseWav(file.data(), file.size(), sound));
    // Seven of the twelve bytes are left though the chunk still claims twelve. The seventh is half
    // a 16-bit frame, so six remain.
    EXPECT_EQ(sound.samples, std::vector<uint8_t>(kSamples.begin(), kSamples.begin() + 6));
}

TEST(WavReader, RefusesWhatIsNotPlayablePcm) {
    std::vector<uint8_t> badAlign = Fmt(1, 2, 22050, 16);
    badAlign[12] = 2; // block align 2 for stereo 16-bit
    std::vector<uint8_t> notWave = Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"data", kSamples}});
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"RIFF but not WAVE", notWave},
        {"float samples", Riff({{"fmt ", Fmt(3, 1, 22050, 32)}, {"data", kSamples}})},
        {"ADPCM", Riff({{"fmt ", Fmt(2, 1, 22050, 4)}, {"data", kSamples}})},
        {"24-bit", Riff({{"fmt ", Fmt(1, 1, 22050, 24)}, {"data", kSamples}})},
        {"six channels", Riff({{"fmt ", Fmt(1, 6, 22050, 16)}, {"data", kSamples}})},
        {"rate zero", Riff({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", kSamples}})},
        {"block align wrong", Riff({{"fmt ", badAlign}, {"data", kSamples}})},
        {"format chunk short", Riff({{"fmt ", std::vector<uint8_t>(10, 1)}, {"data", kSamples}})},
        {"no format chunk", Riff({{"data", kSamples}})},
        {"no data chunk", Riff({{"fmt ", Fmt(1, 1, 22050, 16)}})},
        {"no samples", Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"data", {}}})},
    };
    for (const auto& [what, file] : cases) {
        WavSound sound;
        std::string why;
        EXPECT_FALSE(ParseWav(file.data(), file.size(), sound, &why)) << what;
        EXPECT_FALSE(why.empty()) << what;
        EXPECT_TRUE(sound.samples.empty()) << what;
    }
    WavSound sound;
    // A null pointer must be refused even when the size claims there is data.
    EXPECT_FALSE(ParseWav(nullptr, 100, sound));
}

} // namespace
