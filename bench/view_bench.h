#pragma once
// What every view benchmark does around its own frames: open the pack and the headless device,
// build the reference scene (reference_scene.h), ready immediate drawing at the frame's size, and
// time the frames the benchmark library asks for.
//
//   ReferenceScene reference;
//   if (!OpenViewBench(state, W, H, reference)) return; // skipped, with the reason
//   Device& d = *FrameworkGetDevice();
//   const double referenceMs = reference.MeanFrameMs(d, 20);
//   ReadyViewDrawing(d, W, H);
//   const double viewMs = TimeFramesMs(state, [&] { ViewFrame(d); });
//
// Header-only: each bench/*.cpp is its own program.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "core/pak_file.h"
#include "platform/gfx/draw_stats.h"
#include "reference_scene.h"
#include "render/immediate_draw.h"
#include "shell/ui_scale.h"

// Opens the pack and a width x height device and builds the reference scene; false (the
// benchmark skipped with the reason, the framework shut down) when any of them fails.
inline bool OpenViewBench(benchmark::State& state, int width, int height,
                          ReferenceScene& reference) {
    if (!PakUseFile(KELV_PACK_FILE) || !OpenBenchDevice(width, height)) {
        state.SkipWithError("no pack or no OpenGL device");
        return false;
    }
    if (!reference.Create(*FrameworkGetDevice())) {
        state.SkipWithError("reference scene");
        FrameworkShutdown();
        return false;
    }
    return true;
}

// Immediate drawing on the device from a clean start, and the interface scaled to the frame.
inline void ReadyViewDrawing(Device& d, int width, int height) {
    ImmediateDraw::ResetForTests();
    ImmediateDraw::SetDevice(&d);
    ImmediateDraw::Init();
    UpdateUIScale(width, height);
}

// Every allocation of the program is counted, so a benchmark can say how many one frame makes.
namespace viewbench {
inline uint64_t allocations = 0;
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
    ++viewbench::allocations;
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// Draws one frame more and reports what it cost the device (draw calls, vertices, pipeline
// set-ups, texture binds, kilobytes of vertices streamed from memory) as the state's counters.
// With KELV_BENCH_STEPS set, one frame further is drawn waiting at every frame step, and the time
// and draws of each step are printed.
template <class Frame>
void CountOneFrame(benchmark::State& state, Frame&& frame) {
    DeviceDrawStats() = {};
    const uint64_t allocationsBefore = viewbench::allocations;
    frame();
    state.counters["allocs"] = double(viewbench::allocations - allocationsBefore);
    const DrawStats& s = DeviceDrawStats();
    state.counters["draws"] = double(s.draws);
    state.counters["vertices"] = double(s.vertices);
    state.counters["setups"] = double(s.setups);
    state.counters["binds"] = double(s.textureBinds);
    state.counters["stream_kb"] = double(s.streamedBytes) / 1024.0;
    if (!std::getenv("KELV_BENCH_STEPS")) return;
    DeviceDrawStats() = {};
    DeviceDrawStats().timeSteps = true;
    frame();
    std::printf("steps:");
    for (const auto& [name, step] : DeviceDrawStats().steps)
        std::printf(" [%s %.2f ms, %u draws]", name.c_str(), step.ms, step.draws);
    std::printf("\n");
    DeviceDrawStats() = {};
}

// This thread's processor time in ms. With the software renderer drawing on the calling thread
// (LP_NUM_THREADS=0) a frame's processor time is its own work, which a busy machine does not
// stretch the way it stretches the time on the clock.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The reference scene's mean frame in processor time (see ThreadCpuMs).
inline double ReferenceCpuMs(ReferenceScene& reference, Device& d, int frames) {
    const double start = ThreadCpuMs();
    reference.MeanFrameMs(d, frames);
    return (ThreadCpuMs() - start) / frames;
}

namespace viewbench {
inline double lastCpuMs = 0; // TimeFramesMs's mean frame in processor time
}

// Draws one frame per iteration of the state and returns the mean time of a frame in ms (its mean
// processor time goes to viewbench::lastCpuMs).
template <class Frame>
double TimeFramesMs(benchmark::State& state, Frame&& frame) {
    double totalMs = 0;
    const double cpuStart = ThreadCpuMs();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        totalMs += took.count();
    }
    viewbench::lastCpuMs = (ThreadCpuMs() - cpuStart) / double(state.iterations());
    return totalMs / double(state.iterations());
}

// The ratio of the view's processor time to the reference's, as a counter.
inline void ReportCpuRatio(benchmark::State& state, double referenceCpuMs) {
    state.counters["cpu_ratio"] = viewbench::lastCpuMs / referenceCpuMs;
}
