/*
 * Plays effects from buffers loaded up front and music from one stream, both on a single device
 * that the bank owns. Building a bank registers it as the global one and loads the effects;
 * PlayEffect then works on the buffer of its id, while PlayMusic reopens the shared stream for
 * each new track. UpdateMusic has to keep running during play, because it is what refills the
 * stream. After Shutdown the play calls do nothing.
 */
#include "sound/sound_bank.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/pak_file.h"
#include "core/random.h"
#include "platform/audio/wav_reader.h"
#include "sound/music_stream.h"
#include "sound/sound_options.h"

namespace {

CSoundBank* g_soundBank = nullptr;

constexpr int kMusicContext = 1;

// Indexed by SoundId, so the row order must follow the ids. Each id gets its own buffer even when
// two share a file, as Ravuze.wav does at 0 and -1200.
const std::array<SoundEffectEntry, SOUND_ID_COUNT> kEffects = {{
    {nullptr, 0},
    {"SFX/CursorOver.wav", -1800},
    {"SFX/CursorOver.wav", -1800},
    {"SFX/S_Duh.wav", -800},
    {"SFX/Click.wav", -1200},
    {"SFX/Clock.wav", -1200},
    {"SFX/ChangeView.wav", -400},
    {"SFX/SpeedDown.wav", -800},
    {"SFX/SpeedUp.wav", -800},
    {"SFX/Ting.wav", -600},
    {"SFX/Tinkle.wav", -200},
    {"SFX/Error1.wav", 0},
    {"SFX/Clonk.wav", 0},
    {"SFX/Explode.wav", -600},
    {"SFX/Upgrade.wav", -500},
    {"SFX/page1.wav", 0},
    {"SFX/page2.wav", 0},
    {"SFX/Ravuze.wav", 0},
    {"SFX/Ravuze.wav", -1200},
    {"SFX/FireBurst.wav", -500},
}};

} // namespace

const std::array<SoundEffectEntry, SOUND_ID_COUNT>& SoundEffectTable() { return kEffects; }

std::string MusicTrackFileName(int track) {
    if (track < 1 || track > MUSIC_TRACK_COUNT) return {};
    return "Sounds/" + std::to_string(track) + ".ogg";
}

CSoundBank* GetSoundBank() { return g_soundBank; }

CSoundBank::CSoundBank() : CSoundBank(CreateSoundDevice()) {}

// A null device is replaced by a silent one, so the play calls can use m_device unchecked. The
// newest bank takes over the registration.
CSoundBank::CSoundBank(std::unique_ptr<SoundDevice> device) : m_device(std::move(device)) {
    if (!m_device) m_device = std::make_unique<SilentSoundDevice>();
    g_soundBank = this;
    m_registered = true;
    m_music = std::make_unique<CMusicStream>();
    m_music->CreateDevice(m_device.get());
    m_currentTrack = 0;
    LoadEffects();
}

CSoundBank::~CSoundBank() { Shutdown(); }

void CSoundBank::Shutdown() {
    // A newer bank that has taken over the registration keeps it.
    if (m_registered && g_soundBank == this) g_soundBank = nullptr;
    m_registered = false;
    // The stream destroys its buffer through the device, so it must be gone before m_device is.
    if (m_music) {
        PakSelectContext(kMusicContext);
        m_music->Close();
        m_music->Release();
        m_music.reset();
        PakSelectContext(0);
    }
    ReleaseEffects();
}

// Zeroes the ids without destroying their buffers, so a reload needs ReleaseEffects first. An
// effect that cannot be read or parsed keeps id 0, which HasEffect reports as absent.
void CSoundBank::LoadEffects() {
    m_effects.fill(0);
    if (!m_device || !m_device->IsAvailable()) return;
    for (int id = 1; id < SOUND_ID_COUNT; ++id) {
        const char* file = kEffects[size_t(id)].file;
        std::vector<uint8_t> bytes;
        if (!file || !PakReadAll(file, bytes)) continue; // a missing effect leaves its id silent
        WavSound sound;
        std::string why;
        if (!ParseWav(bytes.data(), bytes.size(), sound, &why)) {
            std::fprintf(stderr, "Sound: \"%s\" not loaded: %s\n", file, why.c_str());
            continue;
        }
        m_formats[size_t(id)] = sound.format;
        m_effects[size_t(id)] =
            m_device->CreateBuffer(sound.format, sound.samples.data(), sound.samples.size());
    }
}

void CSoundBank::ReleaseEffects() {
    for (SoundBufferId& buffer : m_effects) {
        if (buffer && m_device) m_device->DestroyBuffer(buffer);
        buffer = 0;
    }
}

bool CSoundBank::HasEffect(SoundId id) const {
    return id > 0 && id < SOUND_ID_COUNT && m_effects[size_t(id)] != 0;
}

void CSoundBank::PlayEffect(SoundId id, bool restart) {
    if (!(GetSoundFlags() & SOUND_EFFECTS_ON) || !HasEffect(id)) return;
    const SoundBufferId buffer = m_effects[size_t(id)];
    if (m_device->IsPlaying(buffer)) {
        if (!restart) return;
        m_device->Stop(buffer);
    }
    // A finished or stopped buffer starts again from its beginning.
    m_device->Rewind(buffer);
    // The one-hundredth difference keeps repeated sounds from phasing; it is cosmetic, so it must
    // not draw from the game's random sequence.
    int volume = kEffects[size_t(id)].attenuation + GetStoredVolume(SOUND_CHANNEL_EFFECTS) -
                 CosmeticRand() % 2;
    // At the start volume of -1000, an effect with attenuation -1200 plays at -2200 or -2201; a
    // sum under the minimum is raised to it.
    volume = std::max(volume, SOUND_VOLUME_MIN);
    m_device->SetVolume(buffer, volume);
    m_device->Play(buffer, false);
}

// Switches to a track, or stops the music when the track is outside 1..10 or music is switched
// off. Without restart, a piece still playing is left alone and only the track number changes. The
// number is recorded even when the file cannot be opened, and it stays after the track has ended
// by itself.
void CSoundBank::PlayMusic(int track, bool restart) {
    if (!m_music) return;
    if (track >= 1 && track <= MUSIC_TRACK_COUNT && (GetSoundFlags() & SOUND_MUSIC_ON)) {
        if (!restart && m_music->IsPlaying()) {
            m_currentTrack = track; // the piece that plays goes on
            return;
        }
        PakSelectContext(kMusicContext);
        if (m_music->Open(MusicTrackFileName(track))) {
            m_music->Play(false); // a track plays once
            OnFocus();
        }
        PakSelectContext(0);
        m_currentTrack = track;
        return;
    }
    m_music->Stop();
    m_currentTrack = 0;
}

void CSoundBank::UpdateMusic() {
    if (!m_music) return;
    PakSelectContext(kMusicContext);
    m_music->Update();
    PakSelectContext(0);
}

void CSoundBank::OnFocus() {
    // A stopped stream is skipped; Open sets the volume afresh for the next track.
    if (m_music && m_music->IsOpen() && !m_music->IsStopped()) m_music->ApplyVolume();
}
