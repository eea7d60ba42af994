/*
 * Builds sound test data in memory: WAV files with adjustable headers, a pack file on disk, and
 * Ogg tracks with a matching decoder. Bytes are appended to vectors by small little-endian
 * writers, and sizes or offsets known only later are filled in afterwards. A test usually makes
 * its files, hands them to UsePack, and compares what was played with the output of DecodeOgg.
 */
#pragma once
// Small builders shared by the sound tests: WAV files, a pack file holding them, Ogg tracks and
// their decoded PCM.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/pak_file.h"
#include "sound/ogg_encoder.h"

namespace soundtest {

// Lowest byte first: 0x11223344 is written as 44 33 22 11.
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// Writes exactly four characters without a terminator, so a tag must have at least four, as in
// "fmt " with its space.
inline void PutTag(std::vector<uint8_t>& v, const char* tag) {
    // Byte by byte: GCC 12 warns falsely about a range insert of four bytes here in release builds.
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(tag[i]));
}

// The defaults describe plain PCM (tag 1), mono, 16-bit at 22050 Hz. The samples are not converted
// to match, so a test can pair any header with any data.
struct WavLayout {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before; // chunks between fmt and data
    bool dataFirst = false;                                           // data chunk before fmt
};

inline std::vector<uint8_t> MakeWav(const WavLayout& s, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> fmt;
    Put16(fmt, s.formatTag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Bytes per second, then bytes per sample frame: the defaults give 22050 * 1 * 16 / 8 = 44100
    // and 2.
    Put32(fmt, s.rate * s.channels * s.bits / 8);
    Put16(fmt, uint16_t(s.channels * s.bits / 8));
    Put16(fmt, s.bits);
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    auto chunk = [&](const char* tag, const std::vector<uint8_t>& data) {
        PutTag(body, tag);
        // The size leaves out the padding byte below. RIFF chunks start at even offsets, so 5
        // bytes of data take 8 + 5 + 1 = 14 in the file.
        Put32(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1) body.push_back(0);
    };
    if (s.dataFirst) chunk("data", samples);
    chunk("fmt ", fmt);
    for (const auto& [tag, data] : s.before) chunk(tag.c_str(), data);
    if (!s.dataFirst) chunk("data", samples);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // Counts everything after this field, including "WAVE". For 100 default samples that is 4 + 24
    // + 208 = 236, in a file of 244 bytes.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// n mono 16-bit samples of a steady tone.
inline std::vector<uint8_t> ToneSamples(size_t n, double amplitude = 8000.0, double period = 50.0) {
    // The amplitude must stay within 32767 to fit a 16-bit sample.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i)
        Put16(out, uint16_t(int16_t(std::lround(
                       amplitude * std::sin(2.0 * std::numbers::pi * double(i) / period)))));
    return out;
}

// Writes a pack with the given files (names stored lower-cased) and points the pack layer at it.
inline bool UsePack(const std::filesystem::path& path,
                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    std::vector<uint8_t> pack;
    const std::string header = "test pack";
    Put32(pack, uint32_t(header.size()));
    pack.insert(pack.end(), header.begin(), header.end());
    // The index follows the file data, so its offset is unknown here. Four zero bytes hold the
    // place; with the 9-character header they sit at 13 and the first file starts at 17.
    const size_t indexOffsetAt = pack.size();
    Put32(pack, 0);
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const auto& f : files) {
        const uint32_t start = uint32_t(pack.size());
        pack.insert(pack.end(), f.second.begin(), f.second.end());
        // Start and end offsets, not a length: a first file of 1000 bytes is stored as 17 and
        // 1017.
        ranges.emplace_back(start, uint32_t(pack.size()));
    }
    const uint32_t indexOffset = uint32_t(pack.size());
    // Copies in the machine's byte order, which agrees with Put32 on a little-endian machine.
    std::memcpy(pack.data() + indexOffsetAt, &indexOffset, 4);
    Put32(pack, uint32_t(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = LowerCaseName(files[i].first);
        // The stored length includes the terminating zero, so "sounds/3.ogg" is written as 13.
        Put32(pack, uint32_t(name.size() + 1));
        pack.insert(pack.end(), name.begin(), name.end());
        pack.push_back(0);
        Put32(pack, ranges[i].first);
        Put32(pack, ranges[i].second);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(pack.data(), 1, pack.size(), f) == pack.size();
    std::fclose(f);
    // The pack layer is switched over only after a complete write, and after the file has been
    // closed.
    return ok && PakUseFile(path.string());
}

// Stereo 44.1 kHz test music: a different slow ramp of tones per channel, so that a sample out of
// place shows.
inline std::vector<int16_t> MusicPcm(double seconds, int rate = 44100) {
    const size_t frames = size_t(seconds * rate);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The phase grows with t squared, so the pitch rises steadily: left from 220 Hz by 80 Hz a
        // second, right from 330 Hz by 50.
        pcm[2 * i] = int16_t(6000.0 * std::sin(2.0 * std::numbers::pi * (220.0 + 40.0 * t) * t));
        pcm[2 * i + 1] =
            int16_t(6000.0 * std::sin(2.0 * std::numbers::pi * (330.0 + 25.0 * t) * t));
    }
    return pcm;
}

inline std::vector<uint8_t> MakeOgg(double seconds, int serial = 1234) {
    const std::vector<int16_t> pcm = MusicPcm(seconds);
    // Halved because the encoder takes sample frames, and each holds two values.
    return EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, 44100, 0.1f, serial);
}

// Decodes a whole Ogg Vorbis file from memory into 16-bit little-endian bytes, as the stream does.
inline std::vector<uint8_t> DecodeOgg(const std::vector<uint8_t>& file, int* channels = nullptr,
                                      long* rate = nullptr) {
    struct Mem {
        const std::vector<uint8_t>* data;
        size_t pos;
    } mem{&file, 0};
    // No close function is set, so ov_clear leaves the caller's bytes alone.
    ov_callbacks cb{};
    cb.read_func = [](void* ptr, size_t size, size_t count, void* src) -> size_t {
        auto* m = static_cast<Mem*>(src);
        const size_t left = m->data->size() - m->pos;
        // Hands out whole items only and returns their count, as fread does; 0 means the end.
        const size_t n = std::min(left / size, count);
        std::memcpy(ptr, m->data->data() + m->pos, n * size);
        m->pos += n * size;
        return n;
    };
    cb.seek_func = [](void* src, ogg_int64_t off, int whence) -> int {
        auto* m = static_cast<Mem*>(src);
        const long long base = whence == SEEK_SET   ? 0
                               : whence == SEEK_CUR ? (long long)m->pos
                                                    : (long long)m->data->size();
        const long long to = base + off;
        // Seeking exactly to the end is allowed, since vorbisfile does so to find the length. A
        // refused seek leaves the position unchanged.
        if (to < 0 || to > (long long)m->data->size()) return -1;
        m->pos = size_t(to);
        return 0;
    };
    cb.tell_func = [](void* src) -> long { return long(static_cast<Mem*>(src)->pos); };
    std::vector<uint8_t> out;
    OggVorbis_File vf;
    // Data that is not Ogg Vorbis gives an empty result.
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) return out;
    if (channels) *channels = ov_info(&vf, -1)->channels;
    if (rate) *rate = ov_info(&vf, -1)->rate;
    char buf[4096];
    int section = 0;
    long got;
    // The arguments ask for little-endian, 2-byte, signed samples. Zero ends the track; a negative
    // value reports a damaged spot, which is skipped while reading goes on.
    while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0)
        if (got > 0) out.insert(out.end(), buf, buf + got);
    ov_clear(&vf);
    return out;
}

} // namespace soundtest
