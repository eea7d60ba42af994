/*
 * Reads PCM sound out of a RIFF/WAVE byte array held in memory. ParseWav checks the header, bounds
 * the walk, goes chunk by chunk gathering the format and the sample position, then copies the
 * samples once both are known. Refusals go through Refuse, which sets the reason if one is wanted
 * and gives back false.
 */
#include "platform/audio/wav_reader.h"

#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p) {
    // The top byte is widened to unsigned before shifting, since 0x80 << 24 doesn't fit a signed
    // int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

bool ParseWav(const uint8_t* bytes, size_t size, WavSound& out, std::string* error) {
    out = WavSound{};
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Refuse(error, "not a RIFF WAVE file");

    // The RIFF size may be wrong in files from careless writers; the real file length bounds the walk.
    size_t end = size;
    const uint64_t riffEnd = uint64_t(Le32(bytes + 4)) + 8;
    // A claimed size can only shorten the walk: 0 gives riffEnd 8, below the 12-byte header, and
    // is ignored.
    if (riffEnd >= 12 && riffEnd < end) end = size_t(riffEnd);

    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = bytes + pos;
        const uint32_t chunkSize = Le32(chunk + 4);
        const size_t body = pos + 8;
        const size_t avail = end - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > avail) return Refuse(error, "format chunk too short");
            uint16_t tag = Le16(chunk + 8);
            const uint16_t channels = Le16(chunk + 10);
            const uint32_t rate = Le32(chunk + 12);
            const uint16_t blockAlign = Le16(chunk + 20);
            const uint16_t bits = Le16(chunk + 22);
            if (tag == kFormatExtensible) {
                // cbSize (2), valid bits (2), channel mask (4), then the sub-format GUID, whose
                // first two bytes carry the plain format tag.
                if (chunkSize < 40) return Refuse(error, "extensible format chunk too short");
                // The sub-format sits 24 bytes into the chunk body, after the 8-byte chunk header.
                tag = Le16(chunk + 8 + 24);
            }
            if (tag != kFormatPcm) return Refuse(error, "not uncompressed PCM");
            if (channels != 1 && channels != 2)
                return Refuse(error, "only mono and stereo are supported");
            if (bits != 8 && bits != 16)
                return Refuse(error, "only 8-bit and 16-bit samples are supported");
            if (rate < 1000 || rate > 384000) return Refuse(error, "sample rate out of range");
            if (blockAlign != channels * bits / 8)
                return Refuse(error, "block align does not match channels and bits");
            out.format.channels = channels;
            out.format.sampleRate = int(rate);
            out.format.bitsPerSample = bits;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = chunkSize < avail ? chunkSize : avail;
            // When data comes ahead of the format the walk goes on; a later data chunk would then
            // replace this one.
            if (haveFormat) break;
        }
        // Chunks are word aligned: an odd-sized chunk is followed by one pad byte.
        const uint64_t next = uint64_t(body) + chunkSize + (chunkSize & 1u);
        if (next > end) break;
        pos = size_t(next);
    }
    if (!haveFormat) return Refuse(error, "no format chunk");
    if (!data) return Refuse(error, "no data chunk");
    const size_t block = size_t(out.format.BlockAlign());
    // Drops a partial last frame: 16-bit stereo has 4-byte frames, so 1003 bytes become 1000.
    dataSize -= dataSize % block;
    if (dataSize == 0) return Refuse(error, "no samples");
    out.samples.assign(data, data + dataSize);
    return true;
}
