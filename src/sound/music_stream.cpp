#include "sound/music_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/pak_file.h"
#include "core/random.h"
#include "sound/sound_options.h"

namespace {

// The music file lives on the pack layer's music context; every call into the layer selects it and
// returns to the everyday context afterwards, so readers of other files never see it.
constexpr int kMusicContext = 1;

struct MusicContext {
    MusicContext() { PakSelectContext(kMusicContext); }
    ~MusicContext() { PakSelectContext(0); }
};

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
    MusicContext use;
    return PakRead(ptr, size, count, static_cast<PakHandle>(source));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    if (!source) return -1;
    MusicContext use;
    return PakSeek(static_cast<PakHandle>(source), long(offset), whence) == 0 ? 0 : -1;
}

int CloseCallback(void* source) {
    MusicContext use;
    return PakClose(static_cast<PakHandle>(source));
}

long TellCallback(void* source) {
    MusicContext use;
    return PakTell(static_cast<PakHandle>(source));
}

int StreamVolume(bool jitter) {
    int volume = GetStoredVolume(SOUND_CHANNEL_MUSIC);
    // The one-hundredth difference is cosmetic and must not touch the game's own random sequence.
    if (jitter) volume -= CosmeticRand() % 2;
    return std::max(volume, SOUND_VOLUME_MIN);
}

} // namespace

struct CMusicStream::Decoder {
    OggVorbis_File file;
    int section = 0; // the logical stream of a chained file being decoded
};

CMusicStream::CMusicStream() = default;

CMusicStream::~CMusicStream() { Release(); }

bool CMusicStream::CreateDevice(SoundDevice* device) {
    m_device = device;
    m_deviceOk = device && device->IsAvailable();
    return m_deviceOk;
}

bool CMusicStream::Open(const std::string& name) {
    if (!m_deviceOk) return false;
    if (m_open) Close();

    PakHandle file = nullptr;
    {
        MusicContext use;
        file = PakOpen(name, "rb");
    }
    if (!file) return false;

    auto* decoder = new Decoder;
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(file, &decoder->file, nullptr, 0, callbacks) != 0) {
        std::fprintf(stderr, "Music: \"%s\" is not an Ogg Vorbis stream\n", name.c_str());
        delete decoder;
        MusicContext use;
        PakClose(file);
        return false;
    }
    const vorbis_info* info = ov_info(&decoder->file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 8000 ||
        info->rate > 192000) {
        std::fprintf(stderr, "Music: \"%s\" has an unsupported channel count or rate\n",
                     name.c_str());
        ov_clear(&decoder->file); // closes the file through the callbacks
        delete decoder;
        return false;
    }
    m_format = PcmFormat{info->channels, int(info->rate), 16};
    m_buffer = m_device->CreateStreamBuffer(m_format, BUFFER_BYTES);
    if (!m_buffer) {
        ov_clear(&decoder->file);
        delete decoder;
        return false;
    }
    m_decoder = decoder;
    m_device->SetVolume(m_buffer, StreamVolume(false));

    // The opening fill: the whole ring from the start of the track, silence after its end.
    m_ring.assign(BUFFER_BYTES, 0);
    size_t written = 0;
    const Fill fill = Decode(m_ring.data(), BUFFER_BYTES, written);
    m_primedToEnd = fill != Fill::Full;
    m_primedBytes = written;
    m_device->WriteHalf(m_buffer, 0, m_ring.data(), HALF_BYTES);
    m_device->WriteHalf(m_buffer, 1, m_ring.data() + HALF_BYTES, HALF_BYTES);
    m_fresh = true;

    m_filledHalf = 0;
    m_playHalf = 0;
    m_open = true;
    return true;
}

CMusicStream::Fill CMusicStream::Decode(uint8_t* dst, size_t bytes, size_t& written) {
    written = 0;
    if (!m_decoder) return Fill::Failed;
    int section = 0;
    while (written < bytes) {
        const int want = int(std::min<size_t>(bytes - written, 4096));
        long got;
        {
            MusicContext use;
            got = ov_read(&m_decoder->file, reinterpret_cast<char*>(dst + written), want,
                          0 /*little endian*/, 2 /*16-bit*/, 1 /*signed*/, &section);
        }
        if (got == OV_HOLE) continue; // a gap in the stream; decoding goes on after it
        if (got == 0) return Fill::Ended;
        if (got < 0) return Fill::Failed; // treated like the end of the track
        if (section != m_decoder->section) {
            // A chained file may change its layout between its parts; the buffer cannot follow.
            const vorbis_info* info = ov_info(&m_decoder->file, section);
            if (!info || info->channels != m_format.channels || info->rate != m_format.sampleRate)
                return Fill::Failed;
            m_decoder->section = section;
        }
        written += size_t(got);
    }
    return Fill::Full;
}

bool CMusicStream::RestartTrack() {
    MusicContext use;
    if (ov_pcm_seek(&m_decoder->file, 0) != 0) return false;
    m_primedToEnd = false; // the decoder has more to give again
    return true;
}

// Fills `size` bytes from the decoder, going back to the start of the track at its end when
// repeating; otherwise pads with silence and marks the stream as ending.
void CMusicStream::FillFromDecoder(uint8_t* dst, size_t size) {
    size_t done = 0;
    bool justRestarted = false;
    while (done < size) {
        size_t written = 0;
        const Fill fill = Decode(dst + done, size - done, written);
        done += written;
        if (fill == Fill::Full) return;
        if (written > 0) justRestarted = false;
        // A track that gives nothing right after a restart is empty: repeating it would never end.
        if (m_repeat && fill == Fill::Ended && !justRestarted && RestartTrack()) {
            justRestarted = true;
            continue;
        }
        std::memset(dst + done, 0, size - done);
        m_ending = true;
        return;
    }
}

void CMusicStream::FillHalf(int half) {
    uint8_t* dst = m_ring.data() + size_t(half) * HALF_BYTES;
    FillFromDecoder(dst, HALF_BYTES);
    m_device->WriteHalf(m_buffer, half, dst, HALF_BYTES);
}

void CMusicStream::Play(bool repeat) {
    if (!m_deviceOk || !m_open) return;
    m_repeat = repeat;
    m_stopped = false;
    m_ending = false;
    if (m_fresh && repeat && m_primedToEnd) {
        // The whole track fitted into the opening fill, which was padded with silence before repeat
        // was known; play it back to back instead.
        if (RestartTrack()) {
            FillFromDecoder(m_ring.data() + m_primedBytes, BUFFER_BYTES - m_primedBytes);
            m_device->WriteHalf(m_buffer, 0, m_ring.data(), HALF_BYTES);
            m_device->WriteHalf(m_buffer, 1, m_ring.data() + HALF_BYTES, HALF_BYTES);
        }
    }
    m_fresh = false;
    m_device->Play(m_buffer, true);
}

void CMusicStream::Stop() {
    if (!m_deviceOk || !m_open) return;
    m_stopped = true;
    m_device->Stop(m_buffer);
}

void CMusicStream::ApplyVolume() {
    if (m_buffer && m_device) m_device->SetVolume(m_buffer, StreamVolume(true));
}

int CMusicStream::GetVolume() const {
    return m_buffer && m_device ? m_device->GetVolume(m_buffer) : 0;
}

void CMusicStream::RefillAfterStarving() {
    // A frame outlasted the queued sound (a map being generated): the output ran dry at the start
    // of a half. Everything already decoded has been heard, so carry on from that half with fresh
    // sound in both halves; no sample is lost or heard twice, there is only a pause.
    const int half = m_device->GetPlayCursor(m_buffer) >= HALF_BYTES ? 1 : 0;
    FillHalf(half);
    FillHalf(1 - half);
    m_filledHalf = m_playHalf = half;
    m_device->Play(m_buffer, true);
}

void CMusicStream::Update() {
    if (!m_buffer || !m_open || !m_deviceOk) return;
    if (!m_stopped && !m_device->IsPlaying(m_buffer)) {
        // Either the end of the track was written in a refill, or the whole track fitted into the
        // opening fill: then the output that ran dry had nothing left to play but silence.
        if ((m_ending || m_primedToEnd) && !m_repeat) {
            // The output ran past the end of the track: it has been heard in full.
            m_stopped = true;
            m_device->Stop(m_buffer);
            m_filledHalf = m_playHalf = m_device->GetPlayCursor(m_buffer) >= HALF_BYTES ? 1 : 0;
            return;
        }
        RefillAfterStarving();
        return;
    }

    m_playHalf = m_device->GetPlayCursor(m_buffer) >= HALF_BYTES ? 1 : 0;
    if (m_playHalf == m_filledHalf)
        return; // the cursor is still in the half that is refilled once it has left it
    if (m_stopped && !m_repeat) {
        m_device->Stop(m_buffer);
        m_filledHalf = m_playHalf;
        return;
    }
    // The last written sound is now playing; at the next half switch the buffer stops.
    if (m_ending && !m_repeat) m_stopped = true;
    FillHalf(m_filledHalf);
    m_filledHalf = m_playHalf;
}

void CMusicStream::Close() {
    if (m_open && m_decoder) {
        ov_clear(&m_decoder->file); // closes the file through the close callback
        delete m_decoder;
        m_decoder = nullptr;
    }
    m_open = false;
    if (m_buffer && m_device) m_device->DestroyBuffer(m_buffer);
    m_buffer = 0;
    m_stopped = true;
    m_ending = false;
    m_fresh = false;
}

void CMusicStream::Release() {
    Close();
    // The output belongs to the sound bank, which outlives the stream; it is only forgotten here.
    m_device = nullptr;
    m_deviceOk = false;
}
