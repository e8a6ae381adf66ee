#pragma once
// Sound clips loaded by resource path, audio sources on scene objects, and the
// device interface that backends implement (a recording one here, OpenAL on the desktop).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace plk {

struct AudioClip {
    std::string path;                 // the resource path it was loaded by, normalised with '/'
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved
    float lengthSeconds() const {
        if (samples.empty() || channels < 1 || sampleRate < 1) return 0.0f;
        return float(samples.size() / size_t(channels)) / float(sampleRate);
    }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// A component's table from short keys to clips ("gem 1" -> Sound/Effects/gem_1).
using ClipTable = std::map<std::string, ClipPtr>;

// Resource lookup under the assets folder.
class Resources {
public:
    explicit Resources(std::string assetsDir) : root_(std::move(assetsDir)) {}
    const std::string& root() const { return root_; }

    // A resource path has no extension; '/' and '\' both separate folders. A path
    // that would leave the assets folder (absolute, "." or "..", empty parts) is refused.
    static std::optional<std::string> normalise(std::string_view resourcePath);
    // The clip in "<root>/<path>.wav", cached; null when the path is refused or the
    // file does not load. Each path that fails says so once on stderr.
    ClipPtr loadClip(std::string_view resourcePath);
    // Parses a RIFF/WAVE file of 8, 16, 24 or 32-bit PCM or 32-bit float, mono or
    // stereo; null when it is not one. The clip's path is left empty.
    static std::shared_ptr<AudioClip> decodeWav(const std::vector<std::uint8_t>& bytes);

private:
    std::string root_;
    std::map<std::string, ClipPtr> cache_;  // normalised path -> clip, null for a failure
    std::set<std::string> refused_;         // refused paths already reported
};

using VoiceId = std::uint32_t;

// What a play request carries, for devices that log or report.
struct PlayRecord {
    std::string source;   // name of the audio source's object
    std::string clip;     // clip path, empty for none
    float volume = 1.0f;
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

// Logs every play and tells a voice as playing for the clip's length divided by its
// pitch, measured in game time from the play (a looping voice: until stopped).
// Used by tests and the headless backend, and for timing by the OpenAL device.
class RecordingAudioDevice : public AudioDevice {
public:
    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    void play(VoiceId v, const ClipPtr& clip, const PlayRecord& info) override;
    void stop(VoiceId v) override;
    void setGain(VoiceId v, float gain) override;
    void setPitch(VoiceId v, float pitch) override;
    bool isPlaying(VoiceId v) const override;
    void update(double gameTime) override { now_ = gameTime; }
    std::vector<PlayRecord> takePlays() override;
    const std::vector<PlayRecord>& plays() const { return log_; }  // every play since start

private:
    struct Voice { double endsAt = -1.0; bool loop = false; float gain = 1, pitch = 1; };
    static float timingPitch(float p);
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    double now_ = 0.0;
    std::vector<PlayRecord> log_;
    size_t taken_ = 0;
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
    void detached() override;
    void onStart() override { if (playOnStart) play(); }

private:
    // The device and voice, claimed from the current engine on first use; null
    // when there is no engine.
    AudioDevice* claimVoice();
    AudioDevice* liveDevice() const;
    void releaseVoice();
    AudioDevice* device_ = nullptr;
    std::weak_ptr<void> deviceAlive_;
    VoiceId voice_ = 0;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
};

}  // namespace plk
