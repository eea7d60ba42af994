/*
 * Drives the sound bank against a fake device and checks the recorded device calls, buffer
 * positions and music state. Each test builds a pack with generated effects and two short tracks,
 * then a bank that loads from it and owns the device. The bank registers itself globally and reads
 * global sound options, so the fixture resets those options around each test. Tests clear the call
 * list before the step they examine, so that loading and earlier plays do not count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>
#include <set>

#include "core/random.h"
#include "platform/audio/fake_sound_device.h"
#include "sound/music_stream.h"
#include "sound/sound_bank.h"
#include "sound/sound_options.h"
#include "sound_fixtures.h"

namespace {

using soundtest::MakeWav;
using soundtest::ToneSamples;
using soundtest::WavLayout;

// A pack with every effect file the bank asks for (distinct lengths so buffers can be told apart),
// minus the ones a test leaves out, plus two short music tracks.
class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSoundOptions(); }
    // The bank goes first, since a volume change reaches a living bank's music at once. Destroying
    // it also destroys the device, so the device pointer is dead from here on.
    void TearDown() override {
        bank.reset();
        ResetSoundOptions();
        std::error_code ec;
        std::filesystem::remove(packPath, ec);
    }

    // Walks the effect table, writes one tone per distinct file name, then adds the music and the
    // extra files. To replace an effect file, a test names it in leaveOut and passes its own bytes
    // in extra.
    void MakeBank(const std::set<std::string>& leaveOut = {},
                  std::vector<std::pair<std::string, std::vector<uint8_t>>> extra = {}) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::set<std::string> seen;
        size_t length = 100;
        for (const SoundEffectEntry& e : SoundEffectTable()) {
            // Skips entries without a file, names already written for another id, and names the
            // test wants absent.
            if (!e.file || seen.count(e.file) || leaveOut.count(e.file)) continue;
            seen.insert(e.file);
            // The length grows before use, so the files hold 110, 120, 130 samples and so on.
            files.emplace_back(e.file, MakeWav(WavLayout{}, ToneSamples(length += 10)));
        }
        // Tracks 3 and 5 are the only music in the pack; tests rely on others, such as 7, being
        // absent.
        files.emplace_back("Sounds/3.ogg", soundtest::MakeOgg(1.0, 3));
        files.emplace_back("Sounds/5.ogg", soundtest::MakeOgg(1.0, 5));
        for (auto& f : extra) files.push_back(std::move(f));
        packPath = std::filesystem::temp_directory_path() /
                   ("kelv_bank_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pak");
        // The pack must be in place before the bank is built, because the constructor loads the
        // effects.
        ASSERT_TRUE(soundtest::UsePack(packPath, files));
        auto owned = std::make_unique<FakeSoundDevice>();
        // Taken before ownership moves to the bank, so the tests can still inspect the device.
        device = owned.get();
        bank = std::make_unique<CSoundBank>(std::move(owned));
    }

    std::filesystem::path packPath;
    // Not owned; valid only while the bank lives.
    FakeSoundDevice* device = nullptr;
    std::unique_ptr<CSoundBank> bank;
};

TEST_F(SoundBankTest, LoadsABufferPerIdTwinsApartAndMissingFilesSilent) {
    MakeBank({"SFX/Clonk.wav"});
    EXPECT_EQ(GetSoundBank(), bank.get());
    EXPECT_FALSE(bank->HasEffect(SOUND_NONE));
    // Its file was left out, so the id exists in the table but has no sound.
    EXPECT_FALSE(bank->HasEffect(SOUND_CLONK));
    for (int id = 1; id < SOUND_ID_COUNT; ++id) {
        if (id != SOUND_CLONK) {
            EXPECT_TRUE(bank->HasEffect(static_cast<SoundId>(id))) << id;
        }
    }
    // Nineteen ids, one missing file: the twins 1/2 and 17/18 still get buffers of their own.
    EXPECT_EQ(device->CallsOf("create").size(), 18u);
    EXPECT_EQ(device->Buffers().size(), 18u);
}

TEST_F(SoundBankTest, EffectVolumePerIdAtAGivenVolumeAndTheSilentFloor) {
    MakeBank();
    struct Case {
        int slider;
        int stored;
    };
    // The slider is not stored as given: -1900 becomes -1000, while both ends, 0 and -10000, stay
    // as they are.
    for (const Case c : {Case{-1900, -1000}, Case{0, 0}, Case{-10000, -10000}}) {
        SetVolume(SOUND_CHANNEL_EFFECTS, c.slider);
        for (int id = 1; id < SOUND_ID_COUNT; ++id) {
            device->ClearCalls();
            // Restart is needed because time never advances here: the sound is still playing from
            // the previous case and would otherwise be skipped.
            bank->PlayEffect(static_cast<SoundId>(id), true);
            const auto volumes = device->CallsOf("volume");
            ASSERT_EQ(volumes.size(), 1u) << id;
            // The id's attenuation is added to the stored volume and held at -10000. With
            // attenuation 0 and stored -1000 this gives -1000, and jitter allows -1001 too.
            const int expected =
                std::max(SoundEffectTable()[size_t(id)].attenuation + c.stored, -10000);
            EXPECT_LE(volumes[0].value, expected) << id;
            // The lower bound is clamped as well, so at the silent floor only -10000 passes.
            EXPECT_GE(volumes[0].value, std::max(expected - 1, -10000)) << id;
            EXPECT_EQ(device->CallsOf("play").size(), 1u);
        }
    }
}

TEST_F(SoundBankTest, JitterUsesTheCosmeticGeneratorOnly) {
    MakeBank();
    // Fixes the gameplay generator's state, so that a single draw from it during playback would
    // show in the comparison below.
    GameSrand(77);
    const uint32_t before = GameRandState();
    std::set<int> seen;
    // Enough plays for both jitter values to turn up, so the exact set can be required.
    for (int i = 0; i < 64; ++i) {
        device->ClearCalls();
        bank->PlayEffect(SOUND_ERROR, true); // attenuation 0
        seen.insert(device->CallsOf("volume").at(0).value);
    }
    EXPECT_EQ(GameRandState(), before) << "hearing a sound must not change later play";
    EXPECT_EQ(seen, (std::set<int>{VOLUME_START, VOLUME_START - 1}));
}

TEST_F(SoundBankTest, IdsOutsideTheTableMakeNoDeviceCall) {
    MakeBank();
    device->ClearCalls();
    // Valid ids run from 1 to 19, so 0 and 20 are the nearest misses on either side.
    for (int id : {0, 20, -1, 1000}) bank->PlayEffect(static_cast<SoundId>(id), true);
    EXPECT_TRUE(device->Calls().empty());
}

TEST_F(SoundBankTest, RestartSemantics) {
    MakeBank();
    bank->PlayEffect(SOUND_COMMAND, false);
    // Advance counts sample frames. The effects are 16-bit mono, so 20 frames move the position 40
    // bytes.
    device->Advance(20); // part way in
    auto* buffer = device->Find(device->CallsOf("play").back().id);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->playing);
    EXPECT_EQ(buffer->position, 40u);

    device->ClearCalls();
    bank->PlayEffect(SOUND_COMMAND, false); // still playing: nothing
    // Not even a volume call is made for a sound that is left playing.
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(buffer->position, 40u);

    bank->PlayEffect(SOUND_COMMAND, true); // starts again from the beginning
    EXPECT_EQ(buffer->position, 0u);
    EXPECT_TRUE(buffer->playing);
    // The stop and rewind must come before the play, or the sound would go on from byte 40. The
    // volume is set in between.
    ASSERT_EQ(device->Calls().size(), 4u);
    EXPECT_EQ(device->Calls()[0].op, "stop");
    EXPECT_EQ(device->Calls()[1].op, "rewind");
    EXPECT_EQ(device->Calls()[3].op, "play");

    // Far more than the few hundred samples an effect holds.
    device->Advance(100000); // plays out
    EXPECT_FALSE(buffer->playing);
    bank->PlayEffect(SOUND_COMMAND, false); // a finished sound plays again, from the start
    EXPECT_TRUE(buffer->playing);
    EXPECT_EQ(buffer->position, 0u);
}

TEST_F(SoundBankTest, FlagsGateEffectsAndMusicSeparately) {
    MakeBank();
    // Only music is on, so the effect below must not reach the device.
    SetSoundFlags(SOUND_MUSIC_ON);
    device->ClearCalls();
    bank->PlayEffect(SOUND_GOAL, true);
    EXPECT_TRUE(device->Calls().empty());
    bank->PlayMusic(3, false);
    EXPECT_TRUE(bank->GetMusicStream()->IsPlaying());
    EXPECT_EQ(bank->CurrentTrack(), 3);

    SetSoundFlags(SOUND_EFFECTS_ON);
    // The request is refused, yet it still has an effect: the playing track ends and the current
    // track becomes 0.
    bank->PlayMusic(5, false); // music off: stops what plays
    EXPECT_FALSE(bank->GetMusicStream()->IsPlaying());
    EXPECT_EQ(bank->CurrentTrack(), 0);
    device->ClearCalls();
    bank->PlayEffect(SOUND_GOAL, true);
    EXPECT_EQ(device->CallsOf("play").size(), 1u);
}

TEST_F(SoundBankTest, PlayMusicTrackRules) {
    MakeBank();
    bank->PlayMusic(5, false);
    ASSERT_TRUE(bank->GetMusicStream()->IsPlaying());
    // Counted as a baseline, so the checks below show whether a request opened a new stream.
    const size_t streams = device->CallsOf("create_stream").size();

    // Without restart the recorded track can differ from the one being heard: 3 is recorded while
    // 5 plays on.
    bank->PlayMusic(3, false); // keeps track 5 playing, records 3
    EXPECT_EQ(bank->CurrentTrack(), 3);
    EXPECT_EQ(device->CallsOf("create_stream").size(), streams);
    EXPECT_TRUE(bank->GetMusicStream()->IsPlaying());

    bank->PlayMusic(3, true); // restart replaces it at once
    EXPECT_EQ(device->CallsOf("create_stream").size(), streams + 1);
    // The calls were never cleared in this test, so this one destroy is the stream of track 5.
    EXPECT_EQ(device->CallsOf("destroy").size(), 1u);

    for (int track : {0, 11, -2}) {
        // Gets music going again each round, so that the next call has something to stop.
        bank->PlayMusic(5, true);
        bank->PlayMusic(track, false);
        EXPECT_FALSE(bank->GetMusicStream()->IsPlaying()) << track;
        EXPECT_EQ(bank->CurrentTrack(), 0) << track;
    }

    // Unlike 0, 11 and -2, this is a valid number, which is why it is recorded although nothing
    // plays.
    bank->PlayMusic(7, true); // not in the pack: silence, but the track is recorded
    EXPECT_FALSE(bank->GetMusicStream()->IsPlaying());
    EXPECT_EQ(bank->CurrentTrack(), 7);
}

TEST_F(SoundBankTest, MusicVolumeFollowsTheOptionAndFocus) {
    MakeBank();
    bank->PlayMusic(3, true);
    const SoundBufferId stream = device->CallsOf("create_stream").back().id;
    auto lastStreamVolume = [&]() {
        // Volumes are never above 0, so 1 marks that no call was found and fails the upper bound
        // check.
        int v = 1;
        for (const auto& c : device->CallsOf("volume"))
            if (c.id == stream) v = c.value;
        return v;
    };
    SetVolume(SOUND_CHANNEL_MUSIC, -5100); // stored -3000, applied at once
    // A range, because applying the volume may lower it by one for jitter.
    EXPECT_GE(lastStreamVolume(), -3001);
    EXPECT_LE(lastStreamVolume(), -3000);

    device->ClearCalls();
    SetVolume(SOUND_CHANNEL_MUSIC, -5100); // unchanged: nothing re-applied
    EXPECT_TRUE(device->CallsOf("volume").empty());

    // Focus applies the volume again even though the option has not changed.
    bank->OnFocus();
    EXPECT_EQ(device->CallsOf("volume").size(), 1u);

    bank->PlayMusic(0, false);
    device->ClearCalls();
    bank->OnFocus(); // no music playing: nothing
    EXPECT_TRUE(device->CallsOf("volume").empty());
}

TEST_F(SoundBankTest, BadEffectFilesAreSkippedAndTheRestLoad) {
    WavLayout adpcm;
    // Tag 2 is Microsoft ADPCM, while the samples are plain PCM; the header alone must get the
    // file rejected.
    adpcm.formatTag = 2;
    // The good versions are left out, so the pack has one entry per name. One replacement has the
    // wrong format, the other ends after four bytes.
    MakeBank({"SFX/Tinkle.wav", "SFX/Ting.wav"},
             {{"SFX/Tinkle.wav", MakeWav(adpcm, ToneSamples(100))},
              {"SFX/Ting.wav", {'R', 'I', 'F', 'F'}}});
    EXPECT_FALSE(bank->HasEffect(SOUND_GROUP));
    EXPECT_FALSE(bank->HasEffect(SOUND_GOAL));
    EXPECT_TRUE(bank->HasEffect(SOUND_UPGRADE));
}

TEST_F(SoundBankTest, ShutdownClearsTheBankAndIsSafeTwice) {
    MakeBank();
    bank->PlayMusic(3, true);
    bank->Shutdown();
    EXPECT_EQ(GetSoundBank(), nullptr);
    // Shutdown frees the buffers but keeps the device object, which is why the test may still look
    // at it.
    EXPECT_TRUE(device->Buffers().empty());
    bank->Shutdown();
    // After shutdown each of these calls must return without doing anything; the bank object
    // itself still exists.
    bank->PlayEffect(SOUND_COMMAND, true);
    bank->PlayMusic(3, true);
    bank->UpdateMusic();
    bank->OnFocus();
    EXPECT_EQ(PakCurrentContext(), 0);
}

TEST(SoundBankSilent, NoDeviceMeansSilenceAndTheGameGoesOn) {
    ResetSoundOptions();
    // The first round passes a null device and the second a silent one. The bank must behave the
    // same for both.
    for (int variant = 0; variant < 2; ++variant) {
        std::unique_ptr<SoundDevice> none;
        if (variant == 1) none = std::make_unique<SilentSoundDevice>();
        CSoundBank bank(std::move(none));
        EXPECT_EQ(GetSoundBank(), &bank);
        // Goes one past the last id on purpose, to include an id outside the table.
        for (int id = 0; id <= SOUND_ID_COUNT; ++id) {
            EXPECT_FALSE(bank.HasEffect(static_cast<SoundId>(id)));
            bank.PlayEffect(static_cast<SoundId>(id), true);
        }
        bank.PlayMusic(1, true);
        EXPECT_FALSE(bank.GetMusicStream()->IsPlaying());
        bank.UpdateMusic();
        bank.OnFocus();
        // Changes the option while a bank is registered but has no stream to apply it to.
        SetVolume(SOUND_CHANNEL_MUSIC, -100);
        bank.Shutdown();
    }
    EXPECT_EQ(GetSoundBank(), nullptr);
    ResetSoundOptions();
}

} // namespace
