#pragma once
// The audio device of headless runs and tests: it logs every play and keeps each
// voice's timing in game time, but makes no sound.
#include <map>
#include <vector>

#include "platform/audio.h"

namespace plk {

// Tells a voice as playing for the clip's length divided by its pitch, measured in
// game time from the play (a looping voice: until stopped). The OpenAL device keeps
// one for its ids, timing and play log.
class RecordingAudioDevice : public AudioDevice {
public:
    // Plays not yet taken that a device which does not keep every play holds at most.
    static constexpr size_t kUntakenLimit = 4096;

    // Tests keep every play for plays(); a game that runs for hours keeps only what
    // takePlays() has not handed out yet, and at most kUntakenLimit of it.
    explicit RecordingAudioDevice(bool keepEveryPlay = true) : keepEveryPlay_(keepEveryPlay) {}

    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    void play(VoiceId v, const ClipPtr& clip, const PlayRecord& info) override;
    void stop(VoiceId v) override;
    void setGain(VoiceId v, float gain) override;
    void setPitch(VoiceId v, float pitch) override;
    bool isPlaying(VoiceId v) const override;
    void update(double gameTime) override { now_ = gameTime; }
    std::vector<PlayRecord> takePlays() override;
    // Every play since start, or, when not keeping every play, the ones not taken yet.
    const std::vector<PlayRecord>& plays() const { return log_; }

private:
    struct Voice { double endsAt = -1.0; bool loop = false; float gain = 1, pitch = 1; };
    static float timingPitch(float p);
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    double now_ = 0.0;
    std::vector<PlayRecord> log_;
    size_t taken_ = 0;
    bool keepEveryPlay_ = true;
};

}  // namespace plk
