/*
 * Simulates sound playback in memory: creation stores a buffer under a new id, Play sets its
 * state, and Advance moves the cursor while copying the bytes it passes into the buffer's heard
 * list. A stream buffer is split into two halves, and each must be armed by WriteHalf before it
 * can play. Using up a half disarms it, so a stream stops when the next half has not been
 * refilled.
 */
#include "platform/audio/fake_sound_device.h"

#include <algorithm>

SoundBufferId FakeSoundDevice::CreateBuffer(const PcmFormat& format, const uint8_t* pcm,
                                            size_t bytes) {
    // Returns 0 for failure, which is no real id because numbering starts at 1. A refused creation
    // is not recorded.
    if (!available_ || !pcm || bytes == 0) return 0;
    const SoundBufferId id = next_++;
    Buffer& b = buffers_[id];
    b.format = format;
    b.data.assign(pcm, pcm + bytes);
    Record("create", id, int(bytes));
    return id;
}

SoundBufferId FakeSoundDevice::CreateStreamBuffer(const PcmFormat& format, size_t bytes) {
    // An even, non-zero size gives two equal halves of at least one byte, which the division in
    // Play needs.
    if (!available_ || bytes < 2 || bytes % 2 != 0) return 0;
    const SoundBufferId id = next_++;
    Buffer& b = buffers_[id];
    b.format = format;
    b.stream = true;
    b.data.assign(bytes, 0);
    Record("create_stream", id, int(bytes));
    return id;
}

void FakeSoundDevice::DestroyBuffer(SoundBufferId id) {
    Record("destroy", id, 0);
    buffers_.erase(id);
}

bool FakeSoundDevice::Play(SoundBufferId id, bool looping) {
    // Recorded before the lookup, so calls on unknown ids also appear in the log.
    Record("play", id, looping ? 1 : 0);
    Buffer* b = Find(id);
    if (!b) return false;
    b->looping = looping;
    b->plays++;
    if (b->stream) {
        const size_t half = b->data.size() / 2;
        // In an 8-byte stream, position 4 / 4 selects half 1. The index stays 0 or 1 because
        // AdvanceBuffer wraps a stream's position at the end.
        b->playing = b->armed[b->position / half];
    } else {
        // A finished one-shot rests at its end and restarts here; one stopped midway resumes where
        // it was.
        if (b->position >= b->data.size()) b->position = 0;
        b->playing = true;
    }
    return b->playing;
}

void FakeSoundDevice::Stop(SoundBufferId id) {
    Record("stop", id, 0);
    if (Buffer* b = Find(id)) b->playing = false;
}

void FakeSoundDevice::Rewind(SoundBufferId id) {
    Record("rewind", id, 0);
    if (Buffer* b = Find(id)) {
        b->position = 0;
        // The cursor now stands in half 0, so a playing stream goes on only if that half is armed.
        if (b->stream) b->playing = b->playing && b->armed[0];
    }
}

bool FakeSoundDevice::IsPlaying(SoundBufferId id) {
    Buffer* b = Find(id);
    return b && b->playing;
}

void FakeSoundDevice::SetVolume(SoundBufferId id, int hundredthsDb) {
    Record("volume", id, hundredthsDb);
    if (Buffer* b = Find(id)) b->volume = hundredthsDb;
}

int FakeSoundDevice::GetVolume(SoundBufferId id) {
    Buffer* b = Find(id);
    return b ? b->volume : 0;
}

size_t FakeSoundDevice::GetPlayCursor(SoundBufferId id) {
    Buffer* b = Find(id);
    return b ? b->position : 0;
}

bool FakeSoundDevice::WriteHalf(SoundBufferId id, int half, const uint8_t* data, size_t bytes) {
    Record("write", id, half);
    Buffer* b = Find(id);
    // Only a block of exactly half the buffer is accepted. Arming a half does not start a stopped
    // stream; that takes another Play.
    if (!b || !b->stream || (half != 0 && half != 1) || !data || bytes != b->data.size() / 2)
        return false;
    std::copy(data, data + bytes, b->data.begin() + ptrdiff_t(half * bytes));
    b->armed[half] = true;
    return true;
}

// Moves in steps that end at a half or buffer boundary. Asked for 10 bytes, an 8-byte stream with
// both halves armed passes 4 and 4, finds half 0 disarmed, stops and returns 8. Creation refuses
// empty buffers, so a looping one always makes progress.
size_t FakeSoundDevice::AdvanceBuffer(SoundBufferId id, size_t bytes) {
    Buffer* b = Find(id);
    if (!b) return 0;
    size_t passed = 0;
    while (b->playing && passed < bytes) {
        const size_t size = b->data.size();
        size_t stop = size;
        if (b->stream)
            stop = b->position < size / 2 ? size / 2 : size; // the end of the current half
        const size_t step = std::min(bytes - passed, stop - b->position);
        b->heard.insert(b->heard.end(), b->data.begin() + ptrdiff_t(b->position),
                        b->data.begin() + ptrdiff_t(b->position + step));
        b->position += step;
        passed += step;
        // The request ran out before the boundary, so the playing state stays as it is.
        if (b->position < stop) break;
        if (b->stream) {
            // The half is used up; the next one plays only if it was written since it last played.
            b->armed[b->position == size ? 1 : 0] = false;
            // Wraps only after the disarming above, which needs the unwrapped position to tell
            // which half ended.
            if (b->position == size) b->position = 0;
            b->playing = b->armed[b->position == 0 ? 0 : 1];
        } else if (b->looping) {
            b->position = 0;
        } else {
            b->playing = false;
        }
    }
    return passed;
}

void FakeSoundDevice::Advance(size_t frames) {
    // Frames become bytes per buffer: with a BlockAlign of 4, 100 frames are 400 bytes.
    for (auto& [id, b] : buffers_) AdvanceBuffer(id, frames * size_t(b.format.BlockAlign()));
}

std::vector<FakeSoundDevice::Call> FakeSoundDevice::CallsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

// The pointer stays valid while other buffers come and go, as map nodes do not move, but ends with
// DestroyBuffer for this id.
FakeSoundDevice::Buffer* FakeSoundDevice::Find(SoundBufferId id) {
    auto it = buffers_.find(id);
    return it == buffers_.end() ? nullptr : &it->second;
}
