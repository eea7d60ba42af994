/*
 * Plays PCM through an OpenAL context, keeping a source and its buffers under a numeric id. Open
 * and OpenLoopback both end in WithContext, which makes the context current; later calls go
 * through Find or MakeCurrent, since AL calls act on the current context. Creation clears the AL
 * error flag, builds the voice and hands it to Keep. For streams the ring copy, armed, queued and
 * headHalf carry the state: WriteHalf fills a half, ReclaimPlayed retires played ones, and Play
 * rebuilds the queue when it can't simply resume.
 */
#include "platform/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

ALenum AlFormat(const PcmFormat& f) {
    if (f.channels == 1)
        return f.bitsPerSample == 8    ? AL_FORMAT_MONO8
               : f.bitsPerSample == 16 ? AL_FORMAT_MONO16
                                       : 0;
    if (f.channels == 2)
        return f.bitsPerSample == 8    ? AL_FORMAT_STEREO8
               : f.bitsPerSample == 16 ? AL_FORMAT_STEREO16
                                       : 0;
    return 0;
}

void SetupSource(ALuint source) {
    // Interface and music sounds sit on the listener: no distance, no roll-off, no panning.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // A looping source never reports buffers as processed, which ReclaimPlayed depends on, so
    // looping starts off and Play turns it on for effects only.
    alSourcei(source, AL_LOOPING, AL_FALSE);
}

ALint SourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    // No attributes: the output keeps its own rate and channel layout; sources are converted to it.
    return WithContext(device, nullptr, false);
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenLoopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback) return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (!device) return nullptr;
    // Key and value pairs closed by a 0. RenderFrames counts on stereo float here: its caller's
    // array must hold 2 * frames floats.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            rate,
                            0};
    return WithContext(device, attrs, true);
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::WithContext(ALCdevice* device, const ALCint* attrs,
                                                        bool loopback) {
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> out(new OpenAlDevice);
    out->device_ = device;
    out->context_ = context;
    out->loopback_ = loopback;
    out->MakeCurrent();
    return out;
}

bool OpenAlDevice::RenderFrames(float* out, int frames) {
    if (!loopback_ || !out || frames <= 0) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(device_, out, frames);
    return true;
}

OpenAlDevice::~OpenAlDevice() {
    if (!context_) return;
    MakeCurrent();
    // Sources and buffers go while their context is still current; the device is closed last,
    // because one that still has a context can't be closed.
    for (auto& [id, v] : voices_) v.Release();
    voices_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool OpenAlDevice::MakeCurrent() {
    if (!context_) return false;
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    return true;
}

OpenAlDevice::Voice* OpenAlDevice::Find(SoundBufferId id) {
    if (!MakeCurrent()) return nullptr;
    auto it = voices_.find(id);
    // The pointer stays valid while other voices are added, as map nodes don't move, but not once
    // this id is erased.
    return it == voices_.end() ? nullptr : &it->second;
}

SoundBufferId OpenAlDevice::CreateBuffer(const PcmFormat& format, const uint8_t* pcm,
                                         size_t bytes) {
    const ALenum alFormat = AlFormat(format);
    if (!MakeCurrent() || !alFormat || !pcm || bytes == 0 || bytes > 0x7fffffff) return 0;
    // Clears an error left by earlier calls, otherwise Keep would blame it on this voice and
    // delete a good one.
    alGetError();
    Voice v;
    v.format = format;
    v.alFormat = alFormat;
    alGenBuffers(1, v.buffers);
    alBufferData(v.buffers[0], alFormat, pcm, ALsizei(bytes), format.sampleRate);
    alGenSources(1, &v.source);
    SetupSource(v.source);
    alSourcei(v.source, AL_BUFFER, ALint(v.buffers[0]));
    return Keep(std::move(v));
}

SoundBufferId OpenAlDevice::CreateStreamBuffer(const PcmFormat& format, size_t bytes) {
    const ALenum alFormat = AlFormat(format);
    if (!MakeCurrent() || !alFormat || bytes < 2 || bytes % 2 != 0 || bytes > 0x7fffffff) return 0;
    alGetError();
    Voice v;
    v.stream = true;
    v.format = format;
    v.alFormat = alFormat;
    v.ring.assign(bytes, 0);
    alGenBuffers(2, v.buffers);
    alGenSources(1, &v.source);
    SetupSource(v.source);
    return Keep(std::move(v));
}

SoundBufferId OpenAlDevice::Keep(Voice v) {
    // Any error since the creation began leaves nothing half made behind.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &v.source);
        alDeleteBuffers(v.stream ? 2 : 1, v.buffers);
        return 0;
    }
    const SoundBufferId id = next_++;
    voices_.emplace(id, std::move(v));
    return id;
}

void OpenAlDevice::DestroyBuffer(SoundBufferId id) {
    Voice* v = Find(id);
    if (!v) return;
    v->Release();
    voices_.erase(id);
}

// A buffer still attached to a source can't be deleted, so the source is stopped, emptied and
// deleted first. Voice has no destructor doing this, so erasing one without Release would leak its
// AL objects.
void OpenAlDevice::Voice::Release() {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(stream ? 2 : 1, buffers);
}

// Takes finished halves off the queue in play order and moves the head to the other half. With 0
// then 1 queued and only 0 finished, half 0 becomes free and headHalf is 1; if both finished, it
// ends back at 0.
void OpenAlDevice::ReclaimPlayed(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        const int half = buffer == v.buffers[0] ? 0 : 1;
        v.queued[half] = false;
        v.armed[half] = false;
        v.headHalf = 1 - half;
    }
}

void OpenAlDevice::RebuildQueue(Voice& v) {
    // A buffer can't be refilled while queued, nor a queue detached while playing, hence stop,
    // detach, then fill.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.queued[0] = v.queued[1] = false;
    const size_t half = v.ring.size() / 2;
    for (int i = 0; i < 2; ++i) {
        const int h = (v.headHalf + i) % 2;
        // Halves must play in turn, so a gap ends the queue: with headHalf 1 and only half 0
        // armed, nothing is queued and Play returns false.
        if (!v.armed[h]) break;
        alBufferData(v.buffers[h], v.alFormat, v.ring.data() + size_t(h) * half, ALsizei(half),
                     v.format.sampleRate);
        alSourceQueueBuffers(v.source, 1, &v.buffers[h]);
        v.queued[h] = true;
    }
}

bool OpenAlDevice::Play(SoundBufferId id, bool looping) {
    Voice* v = Find(id);
    if (!v) return false;
    const ALint state = SourceState(v->source);
    // A sound already playing is left alone, so a changed looping flag has no effect until it is
    // started again.
    if (state == AL_PLAYING) return true;
    if (!v->stream) {
        alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        alSourcePlay(v->source);
        return true;
    }
    ReclaimPlayed(*v);
    // A paused stream with its head still queued resumes at its exact offset; a rebuild starts the
    // head half from its beginning.
    if (state != AL_PAUSED || !v->queued[v->headHalf]) RebuildQueue(*v);
    if (!v->queued[v->headHalf]) return false;
    alSourcePlay(v->source);
    return true;
}

void OpenAlDevice::Stop(SoundBufferId id) {
    // Pausing keeps the offset and the queue for Play; stopping would lose the position.
    if (Voice* v = Find(id))
        if (SourceState(v->source) == AL_PLAYING) alSourcePause(v->source);
}

void OpenAlDevice::Rewind(SoundBufferId id) {
    Voice* v = Find(id);
    if (!v) return;
    if (!v->stream) {
        alSourceRewind(v->source);
        return;
    }
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    // armed is kept, so halves written but not yet retired can be queued again; a half 0 that was
    // retired must be rewritten before Play succeeds.
    v->queued[0] = v->queued[1] = false;
    v->headHalf = 0;
}

bool OpenAlDevice::IsPlaying(SoundBufferId id) {
    Voice* v = Find(id);
    return v && SourceState(v->source) == AL_PLAYING;
}

void OpenAlDevice::SetVolume(SoundBufferId id, int hundredthsDb) {
    if (Voice* v = Find(id)) {
        v->volume = hundredthsDb;
        alSourcef(v->source, AL_GAIN, VolumeToGain(hundredthsDb));
    }
}

int OpenAlDevice::GetVolume(SoundBufferId id) {
    Voice* v = Find(id);
    return v ? v->volume : 0;
}

size_t OpenAlDevice::GetPlayCursor(SoundBufferId id) {
    Voice* v = Find(id);
    if (!v || !v->stream) return 0;
    ReclaimPlayed(*v);
    ALint offset = 0;
    if (v->queued[v->headHalf]) alGetSourcei(v->source, AL_BYTE_OFFSET, &offset);
    const size_t half = v->ring.size() / 2;
    // AL counts the offset from the front of the queue, hence the head's start is added. In an
    // 8000-byte ring with head 1, offset 1500 gives 5500; offset 4200, when playback has crossed
    // into half 0 since the reclaim, wraps to 200.
    return (size_t(v->headHalf) * half + size_t(std::max<ALint>(offset, 0))) % v->ring.size();
}

bool OpenAlDevice::WriteHalf(SoundBufferId id, int half, const uint8_t* data, size_t bytes) {
    Voice* v = Find(id);
    if (!v || !v->stream || (half != 0 && half != 1) || !data || bytes != v->ring.size() / 2)
        return false;
    std::memcpy(v->ring.data() + size_t(half) * bytes, data, bytes);
    v->armed[half] = true;
    ReclaimPlayed(*v);
    const ALint state = SourceState(v->source);
    // While the source runs with the other half queued, this half goes straight on behind it; in
    // any other state Play rebuilds the queue from the ring.
    if ((state == AL_PLAYING || state == AL_PAUSED) && !v->queued[half] && v->queued[1 - half]) {
        alBufferData(v->buffers[half], v->alFormat, v->ring.data() + size_t(half) * bytes,
                     ALsizei(bytes), v->format.sampleRate);
        alSourceQueueBuffers(v->source, 1, &v->buffers[half]);
        v->queued[half] = true;
    }
    return true;
}
