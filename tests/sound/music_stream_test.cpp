/*
 * Plays Ogg tracks from a temporary pack through the music stream into a fake sound device, then
 * compares the bytes the device played with the same tracks decoded in one piece. Time moves only
 * when a test advances the device, so each run is repeatable. The order that matters is create the
 * device, open, play, then alternate between advancing the output and updating the stream, which
 * is what refills the ring. The cases cover playing once, repeating, running dry, stopping,
 * replacing a track, failed opens, shared pack reading and volume.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/pak_file.h"
#include "platform/audio/fake_sound_device.h"
#include "sound/music_stream.h"
#include "sound/sound_options.h"
#include "sound_fixtures.h"

namespace {

// One second of output is therefore 44100 * 4 = 176400 bytes.
constexpr size_t kFrameBytes = 4;         // 16-bit stereo
// 1470 sample frames, or 5880 bytes, pass between two updates.
constexpr size_t kFrameStep = 44100 / 30; // one game frame at 30 fps, in sample frames

// Tracks of one, two and ten seconds in a pack, with their decoded PCM for comparison.
class MusicStreamTest : public ::testing::Test {
protected:
    // Encoding is done once for the whole suite, and the tests only read the results.
    // TearDownTestSuite frees them.
    static void SetUpTestSuite() {
        oneSecond = new std::vector<uint8_t>(soundtest::MakeOgg(1.0, 11));
        twoSeconds = new std::vector<uint8_t>(soundtest::MakeOgg(2.0, 12));
        tenSeconds = new std::vector<uint8_t>(soundtest::MakeOgg(10.0, 13));
    }
    static void TearDownTestSuite() {
        delete oneSecond;
        delete twoSeconds;
        delete tenSeconds;
    }

    // The options are global, so they are reset before the stream can read a volume left by an
    // earlier test. The process id and test name keep the packs of parallel runs apart.
    void SetUp() override {
        ResetSoundOptions();
        packPath = std::filesystem::temp_directory_path() /
                   ("kelv_music_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pak");
        // The last two entries are deliberate non-tracks: plain text, and 3000 equal bytes under
        // an .ogg name. Both exist in the pack, so opening them fails on content and not on a
        // missing name.
        ASSERT_TRUE(
            soundtest::UsePack(packPath, {{"Sounds/1.ogg", *oneSecond},
                                          {"Sounds/2.ogg", *twoSeconds},
                                          {"Sounds/10.ogg", *tenSeconds},
                                          {"Words/Other.txt", std::vector<uint8_t>(5000, 'x')},
                                          {"Sounds/bad.ogg", std::vector<uint8_t>(3000, 7)}}));
        // The stream gets a plain pointer to the fixture's device. The device is declared before
        // the stream, so it is also destroyed after it.
        ASSERT_TRUE(stream.CreateDevice(&device));
    }
    // The stream is released before its pack is deleted. The error_code form of remove reports a
    // failure without throwing.
    void TearDown() override {
        stream.Release();
        std::error_code ec;
        std::filesystem::remove(packPath, ec);
    }

    // Each open creates a new buffer, so the newest create_stream call names the current one. The
    // result is 0 before the first open, and after a replacement the older id can no longer be had
    // from here.
    SoundBufferId StreamBuffer() const {
        const auto created = device.CallsOf("create_stream");
        return created.empty() ? 0 : created.back().id;
    }
    // Refers to the device's own record, which grows as output is played. It needs a live buffer,
    // because Find returns null for one that was destroyed.
    const std::vector<uint8_t>& Heard() { return device.Find(StreamBuffer())->heard; }

    // Plays on for `seconds` of output, polling once a game frame.
    void Run(double seconds, size_t step = kFrameStep) {
        // Counts in sample frames and rounds up to whole steps: 1.0 second is 44100 / 1470 = 30
        // rounds, and a length that is no multiple of the step runs slightly over.
        for (size_t done = 0; done < size_t(seconds * 44100); done += step) {
            // Output is consumed first, then the stream reacts to it, as a game polling once a
            // frame would find it.
            device.AdvanceBuffer(StreamBuffer(), step * kFrameBytes);
            stream.Update();
        }
    }

    // Appends whole passes and cuts the last one to size: a 4-byte track asked for 10 bytes gives
    // two passes and a half. The track must not be empty, since the loop ends only by growing.
    static std::vector<uint8_t> Repeated(const std::vector<uint8_t>& track, size_t bytes) {
        std::vector<uint8_t> out;
        while (out.size() < bytes) out.insert(out.end(), track.begin(), track.end());
        out.resize(bytes);
        return out;
    }

    static std::vector<uint8_t>* oneSecond;
    static std::vector<uint8_t>* twoSeconds;
    static std::vector<uint8_t>* tenSeconds;
    std::filesystem::path packPath;
    FakeSoundDevice device;
    CMusicStream stream;
};

std::vector<uint8_t>* MusicStreamTest::oneSecond = nullptr;
std::vector<uint8_t>* MusicStreamTest::twoSeconds = nullptr;
std::vector<uint8_t>* MusicStreamTest::tenSeconds = nullptr;

// Checks the tail from the given offset. An offset at or past the end leaves nothing to check and
// gives true.
bool AllZero(const std::vector<uint8_t>& v, size_t from) {
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0) return false;
    return true;
}

TEST_F(MusicStreamTest, OneSecondTrackPlayedOnceGivesTheTrackThenSilenceThenStops) {
    const std::vector<uint8_t> track = soundtest::DecodeOgg(*oneSecond);
    ASSERT_EQ(track.size(), 44100u * kFrameBytes);
    ASSERT_TRUE(stream.Open("Sounds/1.ogg"));
    EXPECT_EQ(stream.Channels(), 2);
    EXPECT_EQ(stream.SampleRate(), 44100);
    stream.Play(false);
    // Longer than the ring, so the stream has to refill with silence and then decide by itself to
    // stop.
    Run(12.0);
    const std::vector<uint8_t>& heard = Heard();
    // Must hold before the comparison below, which reads as many bytes from heard as the track
    // has.
    ASSERT_GT(heard.size(), track.size());
    EXPECT_TRUE(std::equal(track.begin(), track.end(), heard.begin()))
        << "the track itself, sample for sample";
    EXPECT_TRUE(AllZero(heard, track.size())) << "then only silence";
    EXPECT_FALSE(device.IsPlaying(StreamBuffer()));
    EXPECT_TRUE(stream.IsStopped());
    EXPECT_FALSE(stream.IsPlaying());
    // It stops within a few halves of silence instead of running on.
    EXPECT_LE(heard.size(), 3 * CMusicStream::BUFFER_BYTES);
}

TEST_F(MusicStreamTest, RepeatingTracksLoopWithNoSampleMissingOrDoubled) {
    // The ten-second track outlasts the ring; the two-second one fits into the opening fill, where
    // the repeat must already be known so that no silence comes between its passes.
    for (const char* name : {"Sounds/10.ogg", "Sounds/2.ogg"}) {
        SCOPED_TRACE(name);
        // Index 7 is the first character after "Sounds/", so '1' picks the ten-second track and
        // '2' the two-second one.
        const std::vector<uint8_t> track =
            soundtest::DecodeOgg(name[7] == '1' ? *tenSeconds : *twoSeconds);
        ASSERT_TRUE(stream.Open(name));
        stream.Play(true);
        // Crosses the join three times for the ten-second track and sixteen times for the
        // two-second one.
        Run(33.0);
        const std::vector<uint8_t>& heard = Heard();
        ASSERT_GE(heard.size(), 32u * 44100u * kFrameBytes);
        const std::vector<uint8_t> expected = Repeated(track, heard.size());
        // Finds the first differing byte by hand, so a failure reports one offset instead of
        // printing millions of bytes.
        size_t firstDiff = 0;
        while (firstDiff < heard.size() && heard[firstDiff] == expected[firstDiff]) ++firstDiff;
        EXPECT_EQ(firstDiff, heard.size())
            << "differs at byte " << firstDiff << " of " << heard.size();
        EXPECT_TRUE(stream.IsPlaying());
        stream.Close();
    }
}

TEST_F(MusicStreamTest, AStarvedStreamRefillsAndResumesWhereItWas) {
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        const std::vector<uint8_t> track = soundtest::DecodeOgg(*tenSeconds);
        ASSERT_TRUE(stream.Open("Sounds/10.ogg"));
        stream.Play(repeat);
        // Leaves the stream in the middle of the track, so the refill has to continue from a
        // decode position that is neither the start nor the end.
        Run(2.0);
        // A frame of eight seconds (a map being generated): the output plays what it has and runs dry.
        device.AdvanceBuffer(StreamBuffer(), 8 * 44100 * kFrameBytes);
        // Confirms that the output really ran dry; otherwise the restart below would prove
        // nothing.
        EXPECT_FALSE(device.IsPlaying(StreamBuffer()));
        // A single update has to both refill the ring and start the buffer again.
        stream.Update();
        EXPECT_TRUE(device.IsPlaying(StreamBuffer()));
        Run(repeat ? 20.0 : 12.0);
        const std::vector<uint8_t>& heard = Heard();
        if (repeat) {
            // Equality also shows that the dry spell put no extra silence or repeated audio into
            // the output.
            EXPECT_EQ(heard, Repeated(track, heard.size()));
        } else {
            ASSERT_GE(heard.size(), track.size());
            EXPECT_TRUE(std::equal(track.begin(), track.end(), heard.begin()));
            EXPECT_TRUE(AllZero(heard, track.size()));
            EXPECT_TRUE(stream.IsStopped());
        }
        stream.Close();
    }
}

TEST_F(MusicStreamTest, AShortTrackThatRanDryDuringALongFrameHasEnded) {
    // The whole track fitted into the opening fill; a long frame lets the output play it and the
    // silence after it, and run dry. The track is over: the stream must not restart a ring of
    // silence (and so keep saying it plays, which makes the next track request wait).
    const std::vector<uint8_t> track = soundtest::DecodeOgg(*oneSecond);
    ASSERT_TRUE(stream.Open("Sounds/1.ogg"));
    stream.Play(false);
    // Nine seconds exceed the ring, and no update happens in between, so nothing beyond the
    // opening fill can be heard.
    device.AdvanceBuffer(StreamBuffer(), 9 * 44100 * kFrameBytes);
    ASSERT_FALSE(device.IsPlaying(StreamBuffer()));
    stream.Update();
    EXPECT_TRUE(stream.IsStopped());
    EXPECT_FALSE(stream.IsPlaying());
    Run(3.0);
    const std::vector<uint8_t>& heard = Heard();
    // Exactly one ring was played: one second of track and silence for the rest. Any restart would
    // have made this longer during the three seconds above.
    EXPECT_EQ(heard.size(), CMusicStream::BUFFER_BYTES);
    EXPECT_TRUE(std::equal(track.begin(), track.end(), heard.begin()));
    EXPECT_TRUE(AllZero(heard, track.size()));
}

TEST_F(MusicStreamTest, StopThenUpdateKeepsTheBufferStopped) {
    ASSERT_TRUE(stream.Open("Sounds/10.ogg"));
    stream.Play(false);
    Run(1.0);
    stream.Stop();
    // Copies the size, because the vector behind Heard() would grow along with any further output.
    const size_t heardAtStop = Heard().size();
    for (int i = 0; i < 10; ++i) {
        stream.Update();
        // Advance counts sample frames, while AdvanceBuffer in Run counts bytes. The device keeps
        // moving here so that a wrongly restarted buffer would add to heard.
        device.Advance(kFrameStep);
    }
    EXPECT_FALSE(device.IsPlaying(StreamBuffer()));
    EXPECT_EQ(Heard().size(), heardAtStop);
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(MusicStreamTest, OpeningAnotherTrackReplacesTheFirstAtOnce) {
    ASSERT_TRUE(stream.Open("Sounds/10.ogg"));
    stream.Play(false);
    // Saved now, because StreamBuffer() gives the new buffer once the second track is open.
    const SoundBufferId first = StreamBuffer();
    ASSERT_TRUE(stream.Open("Sounds/1.ogg"));
    EXPECT_EQ(device.Find(first), nullptr);
    EXPECT_NE(StreamBuffer(), first);
    EXPECT_FALSE(stream.IsPlaying()); // open, not yet playing
    stream.Play(false);
    EXPECT_TRUE(stream.IsPlaying());
}

TEST_F(MusicStreamTest, BadOrMissingTracksFailAndStopTheMusic) {
    for (const char* name : {"Sounds/99.ogg", "Sounds/bad.ogg", "Words/Other.txt"}) {
        // Starts from a playing track each round, so the checks show that a failed open also ends
        // the music that was on.
        ASSERT_TRUE(stream.Open("Sounds/1.ogg"));
        stream.Play(false);
        EXPECT_FALSE(stream.Open(name)) << name;
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_FALSE(stream.IsPlaying());
        // The failed open leaves no buffer behind, neither the old track's nor a half-built one.
        EXPECT_TRUE(device.Buffers().empty());
        EXPECT_EQ(PakCurrentContext(), 0);
    }
    // A null device and a silent one are both refused, and opening a track afterwards fails as
    // well.
    CMusicStream noDevice;
    EXPECT_FALSE(noDevice.CreateDevice(nullptr));
    EXPECT_FALSE(noDevice.Open("Sounds/1.ogg"));
    SilentSoundDevice silent;
    EXPECT_FALSE(noDevice.CreateDevice(&silent));
    EXPECT_FALSE(noDevice.Open("Sounds/1.ogg"));
}

TEST_F(MusicStreamTest, OtherFilesReadWhileTheTrackStreams) {
    ASSERT_TRUE(stream.Open("Sounds/10.ogg"));
    stream.Play(false);
    // This handle stays open while the stream reads its own file from the same pack, so each
    // reader must keep its own position.
    PakHandle other = PakOpen("Words/Other.txt", "rb");
    ASSERT_NE(other, nullptr);
    char part[1000];
    size_t total = 0;
    for (int i = 0; i < 5; ++i) {
        // Five reads of 1000 bytes cover the 5000-byte file exactly. A read position disturbed by
        // the stream would show in the total.
        total += PakRead(part, 1, sizeof part, other);
        Run(1.0); // the stream decodes between the reads
        EXPECT_EQ(PakCurrentContext(), 0);
    }
    EXPECT_EQ(total, 5000u);
    EXPECT_EQ(part[999], 'x');
    PakClose(other);
    const std::vector<uint8_t> track = soundtest::DecodeOgg(*tenSeconds);
    // About five seconds were heard of a ten-second track, so the heard length sets the range and
    // the track is long enough for it.
    EXPECT_TRUE(std::equal(Heard().begin(), Heard().end(), track.begin()));
}

TEST_F(MusicStreamTest, VolumeAtOpenIsTheMusicVolumeAndJitterStaysWithinOne) {
    SetVolume(SOUND_CHANNEL_MUSIC, -1900);
    ASSERT_TRUE(stream.Open("Sounds/1.ogg"));
    // The option -1900 is stored as -1000, and opening applies it without jitter. ApplyVolume may
    // then go one lower, to -1001.
    EXPECT_EQ(stream.GetVolume(), -1000);
    for (int i = 0; i < 20; ++i) {
        stream.ApplyVolume();
        EXPECT_TRUE(stream.GetVolume() == -1000 || stream.GetVolume() == -1001);
    }
    // At the floor there is no room for jitter, so the result must be exactly -10000.
    SetVolume(SOUND_CHANNEL_MUSIC, -10000);
    stream.ApplyVolume();
    EXPECT_EQ(stream.GetVolume(), -10000);
}

} // namespace
