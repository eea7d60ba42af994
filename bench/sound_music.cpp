// The music stream's refill (one half of the ring decoded per half switch, on the frame thread) and
// the encoder the pack build runs for every track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/pak_file.h"
#include "platform/audio/fake_sound_device.h"
#include "sound/music_stream.h"
#include "sound/ogg_encoder.h"

namespace {

// Plays track 1 of the built pack and times each Update that refills a half: the work one game
// frame takes every 3.7 seconds of music.
void BM_MusicHalfRefill(benchmark::State& state) {
    if (!PakUseFile(KELV_PACK_FILE)) {
        state.SkipWithError("no built pack");
        return;
    }
    FakeSoundDevice device;
    CMusicStream stream;
    stream.CreateDevice(&device);
    if (!stream.Open("Sounds/1.ogg")) {
        state.SkipWithError("no track 1 in the pack");
        return;
    }
    stream.Play(true);
    const SoundBufferId buffer = device.CallsOf("create_stream").back().id;
    for (auto _ : state) {
        state.PauseTiming();
        device.AdvanceBuffer(buffer,
                             CMusicStream::HALF_BYTES); // the cursor crosses into the next half
        device.Find(buffer)->heard.clear();
        state.ResumeTiming();
        stream.Update();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CMusicStream::HALF_BYTES));
}
BENCHMARK(BM_MusicHalfRefill)->Unit(benchmark::kMillisecond);

// Ten seconds of stereo at 44.1 kHz through the encoder, at the quality the tracks use.
void BM_EncodeTenSecondsStereo(benchmark::State& state) {
    std::vector<int16_t> pcm(44100 * 10 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = double(i) / 44100.0;
        pcm[2 * i] = int16_t(8000.0 * std::sin(2.0 * std::numbers::pi * 220.0 * t));
        pcm[2 * i + 1] = int16_t(6000.0 * std::sin(2.0 * std::numbers::pi * 330.0 * t));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, 44100, 0.15f, 1));
}
BENCHMARK(BM_EncodeTenSecondsStereo)->Unit(benchmark::kMillisecond);

} // namespace
