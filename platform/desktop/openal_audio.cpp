#include "platform/desktop/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace plk {
namespace {

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL refuses a pitch of 0 or below; NaN reads as normal pitch.
float safePitch(float p) { return std::isfinite(p) ? std::clamp(p, 1.0f / 64.0f, 16.0f) : 1.0f; }
float safeGain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 4.0f) : 0.0f; }

ALenum formatOf(const AudioClip& clip) {
    return clip.channels == 1 ? AL_FORMAT_MONO16 : clip.channels == 2 ? AL_FORMAT_STEREO16 : 0;
}

// While a device is probed, the sound libraries below OpenAL print their own lines
// for every card they do not find; the player gets one notice of ours instead.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) { dup2(saved_, STDERR_FILENO); close(saved_); }
    }
private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::open(const std::string& deviceName, double streamLongerThan) {
    std::unique_ptr<OpenALAudioDevice> d(new OpenALAudioDevice());
    d->streamLongerThan_ = streamLongerThan;
    // OpenAL Soft's own error lines (a lost device, a failed write) would come
    // beside our one notice; asked for by name they still do.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = nullptr;
    {
        QuietStderr quiet;
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!device) {
        d->goSilent("no sound device could be opened");
        return d;
    }
    // Long chains' rising sounds stack on the music: the limiter holds every peak
    // under full scale instead of clipping it, where it can.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    const bool limiter = alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE;
    ALCcontext* context = alcCreateContext(device, limiter ? attributes : nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        d->goSilent("the sound device refused a context");
        return d;
    }
    d->device_ = device;
    d->context_ = context;
    d->alive_ = true;
    d->canCheckConnection_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    alGetError();
    return d;
}

OpenALAudioDevice::~OpenALAudioDevice() { deleteAll(); }

// Sources first: a buffer still attached to one cannot be deleted.
void OpenALAudioDevice::deleteAll() {
    if (!alive_) return;
    for (auto& [v, s] : sources_)
        if (s) { alSourceStop(s); alDeleteSources(1, &s); s = 0; }
    for (auto& [v, st] : streams_) alDeleteBuffers(Stream::kBuffers, st.buffers);
    for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b.id);
    for (unsigned b : retired_) alDeleteBuffers(1, &b);
    streams_.clear();
    buffers_.clear();
    retired_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx(context_));
    alcCloseDevice(dev(device_));
    context_ = device_ = nullptr;
    alive_ = false;
}

void OpenALAudioDevice::goSilent(const std::string& why) {
    deleteAll();
    std::fprintf(stderr, "plinkora: %s; the game runs without sound.\n", why.c_str());
}

unsigned OpenALAudioDevice::sourceOf(VoiceId v) const {
    auto it = sources_.find(v);
    return it == sources_.end() ? 0u : it->second;
}

VoiceId OpenALAudioDevice::createVoice() {
    VoiceId id = timing_.createVoice();
    ALuint s = 0;
    if (alive_) {
        alGetError();
        alGenSources(1, &s);
        // Past the device's source limit the voice stays silent but keeps its timing.
        if (alGetError() != AL_NO_ERROR) s = 0;
        // A gain above 1 (a source lifted in the mix) is otherwise cut back to 1.
        if (s) alSourcef(s, AL_MAX_GAIN, 4.0f);
    }
    sources_[id] = s;
    return id;
}

void OpenALAudioDevice::destroyVoice(VoiceId v) {
    timing_.destroyVoice(v);
    auto it = sources_.find(v);
    if (it == sources_.end()) return;
    if (alive_ && it->second) {
        alSourceStop(it->second);
        alDeleteSources(1, &it->second);
    }
    sources_.erase(it);
    releaseStream(v);
}

void OpenALAudioDevice::releaseStream(VoiceId v) {
    auto it = streams_.find(v);
    if (it == streams_.end()) return;
    if (alive_) alDeleteBuffers(Stream::kBuffers, it->second.buffers);
    streams_.erase(it);
}

unsigned OpenALAudioDevice::bufferFor(const ClipPtr& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        if (!it->second.clip.expired()) return it->second.id;
        // Another clip now lives at that address; the old buffer may still be queued.
        retired_.push_back(it->second.id);
        buffers_.erase(it);
    }
    const ALenum format = formatOf(*clip);
    const std::vector<std::int16_t>& samples = clip->samples();  // decoded here, on first use
    if (!format || clip->sampleRate <= 0 || samples.empty()) return 0;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    buffers_[clip.get()] = Buffer{clip, b};
    return b;
}

bool OpenALAudioDevice::streams(const AudioClip& clip) const {
    return clip.sampleRate > 0 && double(clip.frames()) > streamLongerThan_ * clip.sampleRate;
}

// The next block of the clip into `buffer`, carrying on from the start of a loop
// within the same block so the wrap is seamless. False when there is nothing more.
bool OpenALAudioDevice::fill(Stream& st, unsigned buffer) {
    const AudioClip& clip = *st.clip;
    const size_t total = clip.frames(), channels = size_t(clip.channels);
    const size_t want = std::max<size_t>(1, size_t(clip.sampleRate) / 4);  // a quarter of a second
    st.block.resize(want * channels);
    size_t got = 0;
    while (got < want && !st.exhausted) {
        if (st.next >= total) {
            if (st.loop) st.next = 0;
            else { st.exhausted = true; break; }
        }
        const size_t n = clip.read(st.next, std::min(want - got, total - st.next), st.block.data() + got * channels);
        if (n == 0) st.exhausted = true;  // the file went bad: what is queued plays out, then silence
        st.next += n;
        got += n;
    }
    if (got == 0) return false;
    alGetError();
    alBufferData(buffer, formatOf(clip), st.block.data(), static_cast<ALsizei>(got * channels * sizeof(std::int16_t)),
                 clip.sampleRate);
    return alGetError() == AL_NO_ERROR;
}

bool OpenALAudioDevice::startStream(Stream& st, unsigned source, const ClipPtr& clip, bool loop) {
    if (!st.buffers[0]) {
        alGetError();
        alGenBuffers(Stream::kBuffers, st.buffers);
        if (alGetError() != AL_NO_ERROR) {
            std::fill(std::begin(st.buffers), std::end(st.buffers), 0u);
            return false;
        }
    }
    st.clip = clip;
    st.loop = loop;
    st.next = 0;
    st.exhausted = false;
    int queued = 0;
    for (unsigned b : st.buffers) {
        if (!fill(st, b)) break;
        alSourceQueueBuffers(source, 1, &b);
        ++queued;
    }
    st.active = queued > 0;
    return st.active;
}

// Gives the buffers the source has played the next blocks, and starts it again if
// it ran dry because the frames came too late.
void OpenALAudioDevice::refill(Stream& st, unsigned source) {
    ALint processed = 0, queued = 0, state = AL_STOPPED;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        if (fill(st, b)) alSourceQueueBuffers(source, 1, &b);
    }
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return;
    if (queued > 0) alSourcePlay(source);
    else st.active = false;  // the end has been heard
}

void OpenALAudioDevice::play(VoiceId v, const ClipPtr& clip, const PlayRecord& info) {
    timing_.play(v, clip, info);
    ALuint s = sourceOf(v);
    if (!alive_ || !s) return;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);  // also empties a stream's queue
    if (auto it = streams_.find(v); it != streams_.end()) it->second.active = false;
    if (!clip || !formatOf(*clip)) return;
    if (streams(*clip)) {
        if (!startStream(streams_[v], s, clip, info.loop)) return;
        alSourcei(s, AL_LOOPING, AL_FALSE);  // the stream wraps by itself
    } else {
        ALuint b = bufferFor(clip);
        if (!b) return;
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        alSourcei(s, AL_LOOPING, info.loop ? AL_TRUE : AL_FALSE);
    }
    alSourcef(s, AL_GAIN, safeGain(info.gain));
    alSourcef(s, AL_PITCH, safePitch(info.pitch));
    // Sounds are not placed in space: every voice plays at the listener.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcePlay(s);
}

void OpenALAudioDevice::stop(VoiceId v) {
    timing_.stop(v);
    if (auto it = streams_.find(v); it != streams_.end()) it->second.active = false;
    if (ALuint s = sourceOf(v); alive_ && s) alSourceStop(s);
}

void OpenALAudioDevice::setGain(VoiceId v, float gain) {
    timing_.setGain(v, gain);
    if (ALuint s = sourceOf(v); alive_ && s) alSourcef(s, AL_GAIN, safeGain(gain));
}

void OpenALAudioDevice::setPitch(VoiceId v, float pitch) {
    timing_.setPitch(v, pitch);
    if (ALuint s = sourceOf(v); alive_ && s) alSourcef(s, AL_PITCH, safePitch(pitch));
}

bool OpenALAudioDevice::isPlaying(VoiceId v) const {
    ALuint s = sourceOf(v);
    if (!alive_ || !s) return timing_.isPlaying(v);
    // A stream that ran dry for a moment is still playing: the next update goes on.
    if (auto it = streams_.find(v); it != streams_.end() && it->second.active && !it->second.exhausted) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALAudioDevice::update(double gameTime) {
    timing_.update(gameTime);
    if (!alive_) return;
    for (auto& [v, st] : streams_)
        if (st.active) refill(st, sourceOf(v));
    if (!canCheckConnection_) return;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(dev(device_), ALC_CONNECTED, 1, &connected);
    if (!connected) goSilent("the sound device went away");
}

}  // namespace plk
