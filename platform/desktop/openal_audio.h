#pragma once
// Sound through OpenAL Soft: one OpenAL source per engine voice, one buffer per
// short clip; a long clip (the music) streams from its file through a few queued
// buffers that update() refills, wrapping at the end of a loop. With no usable device the game runs silent: one notice on stderr, and the
// voices keep their timing (they tell as playing for the clip's length) so game
// logic that waits on a sound behaves the same.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/recording_audio.h"

namespace plk {

class OpenALAudioDevice : public AudioDevice {
public:
    // Clips longer than this stream rather than sit whole in a buffer.
    static constexpr double kStreamLongerThan = 5.0;

    // Opens the named output device (empty: the default one). Never fails: without a
    // device the result is silent from the start.
    static std::unique_ptr<OpenALAudioDevice> open(const std::string& deviceName = {},
                                                   double streamLongerThan = kStreamLongerThan);
    ~OpenALAudioDevice() override;

    // True while sound really goes out.
    bool audible() const { return alive_; }

    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    void play(VoiceId v, const ClipPtr& clip, const PlayRecord& info) override;
    void stop(VoiceId v) override;
    void setGain(VoiceId v, float gain) override;
    void setPitch(VoiceId v, float pitch) override;
    bool isPlaying(VoiceId v) const override;
    void update(double gameTime) override;
    std::vector<PlayRecord> takePlays() override { return timing_.takePlays(); }

    // How many clip buffers are held (tests check the per-clip cache); streams hold none.
    size_t bufferCount() const { return buffers_.size(); }

private:
    OpenALAudioDevice() = default;
    // Drops to silence with one notice; existing voices go on in timing_ only.
    void goSilent(const std::string& why);
    unsigned bufferFor(const ClipPtr& clip);
    unsigned sourceOf(VoiceId v) const;

    // A voice that plays a long clip: its buffers take turns in the source's queue.
    struct Stream {
        static constexpr int kBuffers = 4;
        ClipPtr clip;
        bool loop = false;
        bool active = false;     // from play to stop, or until the end has been heard
        bool exhausted = false;  // every frame of a clip that does not loop is queued
        size_t next = 0;         // the next frame to queue
        unsigned buffers[kBuffers] = {};
        std::vector<std::int16_t> block;
    };
    bool streams(const AudioClip& clip) const;
    bool startStream(Stream& st, unsigned source, const ClipPtr& clip, bool loop);
    bool fill(Stream& st, unsigned buffer);
    void refill(Stream& st, unsigned source);
    void releaseStream(VoiceId v);
    void deleteAll();

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    bool alive_ = false;
    bool canCheckConnection_ = false;
    RecordingAudioDevice timing_{false};           // ids, timing and the plays not taken yet
    std::map<VoiceId, unsigned> sources_;          // voice -> OpenAL source (0: none)
    struct Buffer { std::weak_ptr<const AudioClip> clip; unsigned id = 0; };
    std::map<const AudioClip*, Buffer> buffers_;
    std::vector<unsigned> retired_;                // buffers of clips that are gone
    std::map<VoiceId, Stream> streams_;
    double streamLongerThan_ = kStreamLongerThan;
};

}  // namespace plk
