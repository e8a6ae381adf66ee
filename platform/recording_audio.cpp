#include "platform/recording_audio.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plk {

float RecordingAudioDevice::timingPitch(float p) {
    // The range the OpenAL device plays at, so both tell the same length.
    return std::isfinite(p) ? std::clamp(p, 1.0f / 64.0f, 16.0f) : 1.0f;
}

VoiceId RecordingAudioDevice::createVoice() {
    voices_[next_] = Voice{};
    return next_++;
}

void RecordingAudioDevice::destroyVoice(VoiceId v) { voices_.erase(v); }

void RecordingAudioDevice::play(VoiceId v, const ClipPtr& clip, const PlayRecord& info) {
    if (!keepEveryPlay_ && log_.size() >= kUntakenLimit) {
        // Nobody is taking them: the oldest half goes.
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kUntakenLimit / 2));
        taken_ = 0;
    }
    log_.push_back(info);
    now_ = std::max(now_, info.time);
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    Voice& voice = it->second;
    voice.gain = info.volume;
    voice.pitch = info.pitch;
    voice.loop = info.loop;
    const double length = clip ? clip->lengthSeconds() : 0.0;
    if (length <= 0.0) voice.endsAt = -1.0;
    else if (info.loop) voice.endsAt = std::numeric_limits<double>::infinity();
    else voice.endsAt = info.time + length / timingPitch(info.pitch);
}

void RecordingAudioDevice::stop(VoiceId v) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.endsAt = -1.0;
}

void RecordingAudioDevice::setGain(VoiceId v, float gain) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.gain = gain;
}

void RecordingAudioDevice::setPitch(VoiceId v, float pitch) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    Voice& voice = it->second;
    // What is left of the clip now plays at the new rate.
    if (!voice.loop && voice.endsAt > now_)
        voice.endsAt = now_ + (voice.endsAt - now_) * timingPitch(voice.pitch) / timingPitch(pitch);
    voice.pitch = pitch;
}

bool RecordingAudioDevice::isPlaying(VoiceId v) const {
    auto it = voices_.find(v);
    // A clip of whole physics steps (gem_1 is 0.1 s) ends exactly on a step; the
    // rounding of the absolute play time must not decide whether it still plays.
    constexpr double kEndTolerance = 1e-4;
    return it != voices_.end() && now_ < it->second.endsAt - kEndTolerance;
}

std::vector<PlayRecord> RecordingAudioDevice::takePlays() {
    std::vector<PlayRecord> out(log_.begin() + static_cast<std::ptrdiff_t>(taken_), log_.end());
    if (keepEveryPlay_) {
        taken_ = log_.size();
    } else {
        log_.clear();
        taken_ = 0;
    }
    return out;
}

}  // namespace plk
