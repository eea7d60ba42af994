#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/audio/sound_device.h"
#include "sound/sound_type.h"

class CMusicStream;

inline constexpr int MUSIC_TRACK_COUNT = 10; // tracks 1..10

struct SoundEffectEntry {
    const char* file; // pack name, nullptr for id 0
    int attenuation;  // hundredths of a decibel added to the effects volume
};

// The effects table by id (index 0 is the empty entry).
const std::array<SoundEffectEntry, SOUND_ID_COUNT>& SoundEffectTable();
// "Sounds/<track>.ogg" for 1..10, empty otherwise.
std::string MusicTrackFileName(int track);

// The program's one sound object: the effect buffers, the music stream and the current track.
// Create it after the settings are read (start-up state 1), poll UpdateMusic once a frame, call
// OnFocus when the window gains the focus, and at exit call Shutdown and delete it.
class CSoundBank {
public:
    // Opens the default output (silently nothing when there is none).
    CSoundBank();
    // Plays through the given device (tests pass a fake one; null means silence).
    explicit CSoundBank(std::unique_ptr<SoundDevice> device);
    ~CSoundBank();
    CSoundBank(const CSoundBank&) = delete;
    CSoundBank& operator=(const CSoundBank&) = delete;

    void PlayEffect(SoundId id, bool restart);
    void PlayMusic(int track, bool restart);
    void UpdateMusic();
    void OnFocus();

    // Clears the registration, closes and deletes the music stream and releases the effects.
    // Safe to call twice; the destructor calls it when the caller did not.
    void Shutdown();

    void LoadEffects();
    void ReleaseEffects();

    int CurrentTrack() const { return m_currentTrack; }
    bool HasEffect(SoundId id) const;
    CMusicStream* GetMusicStream() { return m_music.get(); }
    SoundDevice* GetDevice() { return m_device.get(); }

private:
    std::unique_ptr<SoundDevice> m_device;
    std::unique_ptr<CMusicStream> m_music;
    std::array<SoundBufferId, SOUND_ID_COUNT> m_effects{}; // index 0 stays empty
    std::array<PcmFormat, SOUND_ID_COUNT> m_formats{};     // kept for the buffers' lifetime
    int m_currentTrack = 0;
    bool m_registered = false;
};

// The process-wide bank, or null before it exists and after Shutdown.
CSoundBank* GetSoundBank();
