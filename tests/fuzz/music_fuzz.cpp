// Ogg Vorbis music, opened by name (from the override folder) and streamed for a while.
#include "core/pak_file.h"
#include "fuzz_support.h"
#include "platform/audio/fake_sound_device.h"
#include "sound/music_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput("loc/music/fuzz.ogg", data, size);
    PakSetLocFolder((fuzz::ScratchFolder() / "loc").string());
    FakeSoundDevice device;
    CMusicStream music;
    music.CreateDevice(&device);
    if (music.Open("music/fuzz.ogg")) {
        music.Play(false);
        for (int i = 0; i < 6 && music.IsPlaying(); ++i) {
            device.Advance(44100);
            music.Update();
        }
    }
    music.Release();
    return 0;
}
