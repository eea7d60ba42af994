#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"

// One Ogg Vorbis track at a time, decoded to 16-bit PCM into a ring buffer of two halves. There is no
// streaming thread: Update, polled once a frame, refills the half the play cursor has just left, so a
// half (about 3.7 seconds at 44.1 kHz stereo) must outlast the longest ordinary frame. The track is
// read through the pack layer's music context, so other files can be read meanwhile.
class CMusicStream {
public:
    static constexpr size_t BUFFER_BYTES = 0x140000;       // 1,310,720
    static constexpr size_t HALF_BYTES = BUFFER_BYTES / 2; // 655,360

    CMusicStream();
    ~CMusicStream();
    CMusicStream(const CMusicStream&) = delete;
    CMusicStream& operator=(const CMusicStream&) = delete;

    // Binds the stream to an output; false (and nothing will play) when it is missing or silent.
    // The device is not owned.
    bool CreateDevice(SoundDevice* device);

    // Opens a track from the pack (music context). False when there is no device or no such track,
    // or the file is not Ogg Vorbis; any previous track is closed first either way.
    bool Open(const std::string& name);
    void Play(bool repeat);
    void Stop();
    bool IsPlaying() const { return m_deviceOk && !m_stopped; }
    bool IsOpen() const { return m_open; }
    bool IsStopped() const { return m_stopped; }
    bool IsEnding() const { return m_ending; }
    int Channels() const { return m_format.channels; }
    int SampleRate() const { return m_format.sampleRate; }

    // Buffer volume := music volume minus a cosmetic 0 or 1 hundredth, not below silence.
    void ApplyVolume();
    int GetVolume() const;

    // The refill step, once a frame.
    void Update();

    void Close();
    void Release();

private:
    enum class Fill { Full, Ended, Failed };
    Fill Decode(uint8_t* dst, size_t bytes, size_t& written);
    bool RestartTrack();
    void FillFromDecoder(uint8_t* dst, size_t size);
    void FillHalf(int half);
    void RefillAfterStarving();

    bool m_deviceOk = false;
    bool m_open = false;
    SoundDevice* m_device = nullptr;
    SoundBufferId m_buffer = 0;
    struct Decoder;
    Decoder* m_decoder = nullptr;
    PcmFormat m_format{2, 44100, 16};
    int m_filledHalf = 0;
    int m_playHalf = 0;
    bool m_ending = false;
    bool m_stopped = true;
    bool m_repeat = false;
    // The opening fill met the end of the track before repeat was known; Play finishes that fill.
    bool m_fresh = false; // opened and not played yet
    bool m_primedToEnd =
        false; // the opening fill reached the end, and the decoder was not restarted since
    size_t m_primedBytes = 0;
    std::vector<uint8_t> m_ring; // what each half holds; allocated at open, not during play
};
