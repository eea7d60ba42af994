#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/sound_device.h"

#include <AL/alc.h>

// Sound through OpenAL. Each effect buffer is an OpenAL buffer with a source of its own (relative to
// the listener, no roll-off), so effects mix freely. A stream buffer is one streaming source with
// two OpenAL buffers standing for the two halves of the ring: a half that has played is taken off
// the queue and goes back on when it is written again.
class OpenAlDevice final : public SoundDevice {
public:
    ~OpenAlDevice() override;

    // The default output at its own rate and channel layout. Null when none opens.
    static std::unique_ptr<OpenAlDevice> Open();
    // A loopback device that renders stereo float frames at `rate` on request (RenderFrames), for
    // checking real output in tests. Null when the loopback extension is missing.
    static std::unique_ptr<OpenAlDevice> OpenLoopback(int rate);
    // Loopback only: mixes the next `frames` stereo frames into out (interleaved L, R).
    bool RenderFrames(float* out, int frames);

    bool IsAvailable() const override { return context_ != nullptr; }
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

private:
    struct Voice {
        unsigned source = 0;
        unsigned buffers[2] = {0, 0}; // effects use buffers[0]
        bool stream = false;
        PcmFormat format;
        int alFormat = 0;
        int volume = 0;
        // Streams only.
        std::vector<uint8_t> ring;      // what each half holds, for re-queueing after a rebuild
        bool armed[2] = {false, false}; // written since it last played
        bool queued[2] = {false, false};
        int headHalf = 0; // the half at the front of the queue (playing or next)
        bool paused = false;

        void Release(); // stops the source and deletes it with its buffers
    };

    OpenAlDevice() = default;
    // Gives the opened device its context; closes the device and returns null when none is made.
    static std::unique_ptr<OpenAlDevice> WithContext(ALCdevice* device, const ALCint* attrs,
                                                     bool loopback);
    // Takes a newly made voice under a new id, or deletes it (0) when making it raised an AL error.
    SoundBufferId Keep(Voice v);
    bool MakeCurrent();
    Voice* Find(SoundBufferId id);
    void ReclaimPlayed(Voice& v);
    void RebuildQueue(Voice& v);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    SoundBufferId next_ = 1;
    std::map<SoundBufferId, Voice> voices_;
};
