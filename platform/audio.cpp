/*
 * Holds clips as samples in memory or behind a source read on demand, and plays them through one
 * voice per audio source. play() claims that voice from the engine's device on first use, then
 * sends gain, pitch and clip. The other calls reach the device only while a voice is held and its
 * device still lives; until then volume and pitch are just stored for the next play().
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace plk {

// ---- AudioClip ----

AudioClip::AudioClip(int rate, int ch, std::vector<std::int16_t> samples)
    : sampleRate(rate), channels(ch), samples_(std::move(samples)) {}

AudioClip::AudioClip(int rate, int ch, size_t frames, std::shared_ptr<const SampleSource> source)
    : sampleRate(rate), channels(ch), frames_(frames), source_(std::move(source)) {}

// A copy of a clip from a file reads the file again when it is first used.
AudioClip::AudioClip(const AudioClip& o)
    : path(o.path), sampleRate(o.sampleRate), channels(o.channels), frames_(o.frames_), source_(o.source_),
      samples_(o.source_ ? std::vector<std::int16_t>() : o.samples_) {}

// Counts frames, not samples: 88200 samples in 2 channels are 44100 frames. A clip with a source
// answers from its stored count, so asking for its length decodes nothing.
size_t AudioClip::frames() const {
    if (source_) return frames_;
    return channels < 1 ? 0 : samples_.size() / size_t(channels);
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    // Threads that ask together wait for a single decode. A failed read also uses up the flag, so
    // the clip then stays empty and is not tried again.
    if (source_)
        std::call_once(decoded_, [this] {
            samples_.resize(frames_ * size_t(std::max(channels, 0)));
            // Part of a sound would be a damaged sound: all of it or silence.
            if (source_->read(0, frames_, samples_.data()) < frames_) samples_.clear();
        });
    return samples_;
}

size_t AudioClip::read(size_t first, size_t count, std::int16_t* out) const {
    if (source_) return source_->read(first, count, out);
    const size_t total = frames();
    if (first >= total) return 0;
    // Of 1000 frames in memory, a request for 300 from frame 900 is cut to 100.
    count = std::min(count, total - first);
    std::memcpy(out, samples_.data() + first * size_t(channels), count * size_t(channels) * sizeof(std::int16_t));
    return count;
}

// ---- AudioSource ----

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      loop(o.loop),
      playOnStart(o.playOnStart),
      mix(o.mix),
      volume_(o.volume_),
      pitch_(o.pitch_) {}

AudioSource::~AudioSource() { releaseVoice(); }

void AudioSource::detached() {
    attached_ = false;
    releaseVoice();
}

AudioDevice* AudioSource::liveDevice() const {
    return voice_ && !deviceAlive_.expired() ? device_ : nullptr;
}

AudioDevice* AudioSource::claimVoice() {
    if (AudioDevice* d = liveDevice()) return d;
    // Once detached, the object (and maybe its engine) is gone.
    if (!attached_ || !owner()) return nullptr;
    device_ = &audioDeviceOf(engine());
    deviceAlive_ = device_->lifetime();
    voice_ = device_->createVoice();
    return device_;
}

void AudioSource::releaseVoice() {
    // The voice is destroyed only on a living device, but the fields are cleared either way, so a
    // second call, as from the destructor after detached(), does nothing.
    if (AudioDevice* d = liveDevice()) {
        d->stop(voice_);
        d->destroyVoice(voice_);
    }
    voice_ = 0;
    device_ = nullptr;
    deviceAlive_.reset();
}

void AudioSource::setVolume(float v) {
    // NaN is caught first because clamp would pass it on. A volume of 0.5 with a mix of 3 reaches
    // the device as 1.5.
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (AudioDevice* d = liveDevice()) d->setGain(voice_, volume_ * mixShare());
}

void AudioSource::setPitch(float p) {
    pitch_ = std::isfinite(p) && p > 0.0f ? p : 1.0f;
    if (AudioDevice* d = liveDevice()) d->setPitch(voice_, pitch_);
}

void AudioSource::play() {
    AudioDevice* d = claimVoice();
    if (!d) return;
    PlayRecord info;
    info.source = owner() ? owner()->name() : std::string();
    info.clip = clip ? clip->path : std::string();
    info.volume = volume_;
    info.gain = volume_ * mixShare();
    info.pitch = pitch_;
    info.loop = loop;
    info.time = gameTime();
    // Sent on every play, since values set before the voice existed, or a mix changed directly,
    // have not reached it.
    d->setGain(voice_, volume_ * mixShare());
    d->setPitch(voice_, pitch_);
    d->play(voice_, clip, info);
}

void AudioSource::stop() {
    if (AudioDevice* d = liveDevice()) d->stop(voice_);
}

bool AudioSource::isPlaying() const {
    AudioDevice* d = liveDevice();
    return d && d->isPlaying(voice_);
}

}  // namespace plk
