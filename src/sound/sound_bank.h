#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/audio/sound_device.h"

class CMusicStream;

// Effect ids. The interface alternates the two hover ids so that quick moves can overlap, and the
// battle-lost horn has a quieter twin for battles heard from afar; each twin has its own buffer.
enum SoundId : int {
    SOUND_NONE = 0,
    SOUND_HOVER_A = 1,
    SOUND_HOVER_B = 2,
    SOUND_PRESS = 3, // the default click of a widget
    SOUND_COMMAND = 4,
    SOUND_CLOCK = 5,
    SOUND_CHANGE_VIEW = 6,
    SOUND_SPEED_DOWN = 7,
    SOUND_SPEED_UP = 8,
    SOUND_GOAL = 9,
    SOUND_GROUP = 10,
    SOUND_ERROR = 11,
    SOUND_CLONK = 12,
    SOUND_EXPLODE = 13,
    SOUND_UPGRADE = 14,
    SOUND_PAGE_A = 15,
    SOUND_PAGE_B = 16,
    SOUND_BATTLE_LOST = 17,
    SOUND_BATTLE_LOST_FAR = 18,
    SOUND_FIRE = 19,
};

inline constexpr int SOUND_ID_COUNT = 20;    // ids 1..19; 0 stays empty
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

    void PlayEffect(int id, bool restart);
    void PlayMusic(int track, bool restart);
    void UpdateMusic();
    void OnFocus();

    // Clears the registration, closes and deletes the music stream and releases the effects.
    // Safe to call twice; the destructor calls it when the caller did not.
    void Shutdown();

    void LoadEffects();
    void ReleaseEffects();

    int CurrentTrack() const { return m_currentTrack; }
    bool HasEffect(int id) const;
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
