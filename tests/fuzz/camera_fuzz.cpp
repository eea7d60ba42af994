// The location camera's record of a saved game: loaded, then run for a frame and a zoom step, so
// matrices that are not rotations (or not finite) go through the smoothing, the fly-in and the
// ground queries.
#include "core/sarc.h"
#include "fuzz_support.h"
#include "render/camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive = SArc::ForMemoryLoad(fuzz::Bytes(data, size));
    CLocCam cam;
    cam.Reset(false);
    cam.Serialize(*archive);
    cam.Step(1.0f / 30.0f);
    cam.Zoom(1.0f);
    cam.Step(1.0f / 30.0f);
    return 0;
}
