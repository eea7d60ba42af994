#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// The sound output the game plays through, in the shape the game's sound code was written for:
// buffers of PCM played at a volume in hundredths of a decibel.
//
// Two kinds of buffer:
//  - an effect buffer holds one whole sound and plays it once (or looping) from its position;
//  - a stream buffer is a ring of `bytes` split into two halves that play in turn (0, 1, 0, 1 ...).
//    Each half must be written (WriteHalf) before it plays; once the play cursor has left a half it
//    counts as played and will not play again until it is written anew. When the cursor reaches a
//    half that has not been written since it last played, the buffer stops there (it starved), with
//    the cursor at the start of that half and IsPlaying false. This is how a streaming source with
//    two queued buffers behaves, and it lets the streamer notice a starved stream instead of
//    replaying stale sound.
//
// A device that is not available (no output could be opened) is silent: it creates no buffers and
// every call on buffer 0 does nothing.

struct PcmFormat {
    int channels = 1;       // 1 or 2
    int sampleRate = 22050; // frames per second
    int bitsPerSample = 16; // 8 (unsigned) or 16 (signed little-endian)

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    int BytesPerSecond() const { return BlockAlign() * sampleRate; }
};

using SoundBufferId = uint32_t; // 0 = no buffer

// Volumes at or below this are silence.
inline constexpr int SOUND_VOLUME_MIN = -10000;

// Linear gain of a volume in hundredths of a decibel: 0 at or below -10000, else 10^(v / 2000).
float VolumeToGain(int hundredthsDb);

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    virtual bool IsAvailable() const = 0;

    virtual SoundBufferId CreateBuffer(const PcmFormat& format, const uint8_t* pcm,
                                       size_t bytes) = 0;
    virtual SoundBufferId CreateStreamBuffer(const PcmFormat& format, size_t bytes) = 0;
    virtual void DestroyBuffer(SoundBufferId id) = 0;

    // Starts (or resumes) playing from the current position. `looping` applies to effect buffers;
    // a stream buffer always runs on through its halves.
    virtual bool Play(SoundBufferId id, bool looping) = 0;
    // Stops and keeps the position; Play resumes from there.
    virtual void Stop(SoundBufferId id) = 0;
    // Moves the position back to the start.
    virtual void Rewind(SoundBufferId id) = 0;
    virtual bool IsPlaying(SoundBufferId id) = 0;

    virtual void SetVolume(SoundBufferId id, int hundredthsDb) = 0;
    virtual int GetVolume(SoundBufferId id) = 0;

    // Stream buffers: the byte offset of the play cursor in the ring (0 .. bytes-1).
    virtual size_t GetPlayCursor(SoundBufferId id) = 0;
    // Stream buffers: replaces the whole of half 0 or 1 (`bytes` must be half the ring) and marks it
    // ready to play. False for a bad id, half or size.
    virtual bool WriteHalf(SoundBufferId id, int half, const uint8_t* data, size_t bytes) = 0;
};

// A device that is never available: the game runs silently on it.
class SilentSoundDevice final : public SoundDevice {
public:
    bool IsAvailable() const override { return false; }
    SoundBufferId CreateBuffer(const PcmFormat&, const uint8_t*, size_t) override { return 0; }
    SoundBufferId CreateStreamBuffer(const PcmFormat&, size_t) override { return 0; }
    void DestroyBuffer(SoundBufferId) override {}
    bool Play(SoundBufferId, bool) override { return false; }
    void Stop(SoundBufferId) override {}
    void Rewind(SoundBufferId) override {}
    bool IsPlaying(SoundBufferId) override { return false; }
    void SetVolume(SoundBufferId, int) override {}
    int GetVolume(SoundBufferId) override { return 0; }
    size_t GetPlayCursor(SoundBufferId) override { return 0; }
    bool WriteHalf(SoundBufferId, int, const uint8_t*, size_t) override { return false; }
};

// The default output through OpenAL, or a silent device (with one line on standard error) when no
// output device can be opened.
std::unique_ptr<SoundDevice> CreateSoundDevice();
