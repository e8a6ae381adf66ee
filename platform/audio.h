#pragma once
// Sound clips, audio sources on scene objects, and the device interface that
// backends implement (recording under headless/, OpenAL on the desktop).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/object.h"

namespace plk {

// Where the samples of a clip that was loaded from a file are kept until they are
// needed: read on demand, a block at a time.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Reads up to `frames` frames from frame `first` into `out` (interleaved 16-bit).
    // Returns how many it read: fewer at the end, none when the file cannot be read.
    virtual size_t read(size_t first, size_t frames, std::int16_t* out) const = 0;
};

// A sound: its format and length, and samples held in memory or read from its file
// when asked for (decoded whole on first use, or a part at a time for streaming).
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(int sampleRate, int channels, std::vector<std::int16_t> samples);
    AudioClip(int sampleRate, int channels, size_t frames, std::shared_ptr<const SampleSource> source);
    AudioClip(const AudioClip& o);
    AudioClip& operator=(const AudioClip&) = delete;

    std::string path;  // the resource path it was loaded by, normalised with '/'
    int sampleRate = 44100;
    int channels = 1;

    size_t frames() const;
    float lengthSeconds() const {
        if (channels < 1 || sampleRate < 1) return 0.0f;
        return float(frames()) / float(sampleRate);
    }
    // Every sample, interleaved; a clip from a file reads it on the first call and
    // keeps it. Empty when the file can no longer be read.
    const std::vector<std::int16_t>& samples() const;
    // Up to `count` frames from frame `first`, without keeping the whole clip.
    size_t read(size_t first, size_t count, std::int16_t* out) const;

private:
    size_t frames_ = 0;
    std::shared_ptr<const SampleSource> source_;
    mutable std::once_flag decoded_;
    mutable std::vector<std::int16_t> samples_;
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// A component's table from short keys to clips ("gem 1" -> Sound/Effects/gem_1).
using ClipTable = std::map<std::string, ClipPtr>;

using VoiceId = std::uint32_t;

// What a play request carries, for devices that log or report.
struct PlayRecord {
    std::string source;   // name of the audio source's object
    std::string clip;     // clip path, empty for none
    float volume = 1.0f;  // the source's volume, as the game set it
    float gain = 1.0f;    // what the device plays: the volume times the source's mix
    float pitch = 1.0f;
    bool loop = false;
    double time = 0.0;    // game time of the play
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId v) = 0;
    // Starts the clip from its beginning on the voice, replacing what it played.
    // A null clip silences the voice; the play is still logged.
    virtual void play(VoiceId v, const ClipPtr& clip, const PlayRecord& info) = 0;
    virtual void stop(VoiceId v) = 0;
    virtual void setGain(VoiceId v, float gain) = 0;
    virtual void setPitch(VoiceId v, float pitch) = 0;
    virtual bool isPlaying(VoiceId v) const = 0;
    // Called once a frame by the engine with the current game time.
    virtual void update(double /*gameTime*/) {}
    // Every play since the last take; devices that do not record return nothing.
    virtual std::vector<PlayRecord> takePlays() { return {}; }

    // Expires with the device, so sources that outlive it never touch it.
    std::weak_ptr<void> lifetime() const { return lifetime_; }

private:
    std::shared_ptr<void> lifetime_ = std::make_shared<char>(0);
};

class AudioSource : public Component {
    PLK_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);  // a copy gets its own voice
    ~AudioSource() override;

    ClipPtr clip;
    bool loop = false;
    bool playOnStart = false;
    // The source's fixed gain in the mix, 0 to 4 (music as a bed under the effects,
    // a click lifted over it): the device plays it at volume() times this, while
    // volume() itself stays the setting's.
    float mix = 1.0f;

    // Volume is kept within 0..1 (not a number: 0). Pitch is kept as given; a pitch
    // that is not a number or not above 0 reads as 1. Both reach a playing voice at once.
    float volume() const { return volume_; }
    void setVolume(float v);
    float pitch() const { return pitch_; }
    void setPitch(float p);

    void play();   // no clip: silent and harmless
    void stop();
    bool isPlaying() const;

protected:
    void attached() override { attached_ = true; }
    void detached() override;
    void onStart() override { if (playOnStart) play(); }

private:
    // The device and voice, claimed from the engine of this source's object on
    // first use; null while the source is on no object of an engine.
    AudioDevice* claimVoice();
    AudioDevice* liveDevice() const;
    void releaseVoice();
    float mixShare() const { return std::isfinite(mix) ? std::clamp(mix, 0.0f, 4.0f) : 1.0f; }
    AudioDevice* device_ = nullptr;
    std::weak_ptr<void> deviceAlive_;
    VoiceId voice_ = 0;
    bool attached_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
};

// The device an engine plays through (defined with the engine).
AudioDevice& audioDeviceOf(Engine& engine);

}  // namespace plk
