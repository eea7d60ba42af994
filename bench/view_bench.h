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

#include "core/pak_file.h"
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

// Draws one frame per iteration of the state and returns the mean time of a frame in ms.
template <class Frame>
double TimeFramesMs(benchmark::State& state, Frame&& frame) {
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        totalMs += took.count();
    }
    return totalMs / double(state.iterations());
}
