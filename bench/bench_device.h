#pragma once
// The benchmarks' OpenGL device: a headless window and device made the way the program makes them.
#include "platform/app/framework.h"

// The device of a new window of the size, or null (the caller skips the benchmark).
inline Device* OpenBenchDevice(int width, int height) {
    char prog[] = "bench", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes";
    char* argv[] = {prog, windowed, quiet};
    if (!FrameworkInit(3, argv, true, false) || !FrameworkCreateWindow("bench") ||
        !FrameworkCreateDevice(-1, true, width, height))
        return nullptr;
    return FrameworkGetDevice();
}
