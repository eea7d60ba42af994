#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"

// A sound device for tests. Nothing is heard: the play cursors move only when the test calls
// Advance, every call is recorded, and the PCM each cursor passes over is kept, so a test can check
// exactly what would have been heard, sample by sample.
class FakeSoundDevice final : public SoundDevice {
public:
    struct Call {
        std::string
            op; // "create", "create_stream", "destroy", "play", "stop", "rewind", "volume", "write"
        SoundBufferId id = 0;
        int value = 0; // volume for "volume", half for "write", looping for "play"
    };

    struct Buffer {
        PcmFormat format;
        bool stream = false;
        std::vector<uint8_t> data;
        size_t position = 0; // bytes from the start
        bool playing = false;
        bool looping = false;
        bool armed[2] = {false, false}; // stream halves written since they last played
        int volume = 0;
        int plays = 0;              // Play calls
        std::vector<uint8_t> heard; // every byte the cursor passed while playing
    };

    explicit FakeSoundDevice(bool available = true) : available_(available) {}

    bool IsAvailable() const override { return available_; }
    SoundBufferId CreateBuffer(const PcmFormat& format, const uint8_t* pcm, size_t bytes) override;
    SoundBufferId CreateStreamBuffer(const PcmFormat& format, size_t bytes) override;
    void DestroyBuffer(SoundBufferId id) override;
    bool Play(SoundBufferId id, bool looping) override;
    void Stop(SoundBufferId id) override;
    void Rewind(SoundBufferId id) override;
    bool IsPlaying(SoundBufferId id) override;
    void SetVolume(SoundBufferId id, int hundredthsDb) override;
    int GetVolume(SoundBufferId id) override;
    size_t GetPlayCursor(SoundBufferId id) override;
    bool WriteHalf(SoundBufferId id, int half, const uint8_t* data, size_t bytes) override;

    // Moves every playing buffer's cursor on by `frames` sample frames of its own format.
    void Advance(size_t frames);
    // The same for one buffer; returns the bytes actually passed.
    size_t AdvanceBuffer(SoundBufferId id, size_t bytes);

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Calls of one kind, in order.
    std::vector<Call> CallsOf(const std::string& op) const;
    Buffer* Find(SoundBufferId id);
    const std::map<SoundBufferId, Buffer>& Buffers() const { return buffers_; }

private:
    void Record(const char* op, SoundBufferId id, int value) { calls_.push_back({op, id, value}); }

    bool available_;
    SoundBufferId next_ = 1;
    std::map<SoundBufferId, Buffer> buffers_;
    std::vector<Call> calls_;
};
