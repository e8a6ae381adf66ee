#include "platform/audio.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "platform/engine.h"

namespace plk {

// ---- Resources ----

std::optional<std::string> Resources::normalise(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.front() == '\\') return std::nullopt;
    // "C:\..." is absolute where backslash paths come from.
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) return std::nullopt;
    std::string out;
    out.reserve(p.size());
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
        start = end + 1;
    }
    return out;
}

ClipPtr Resources::loadClip(std::string_view resourcePath) {
    auto norm = normalise(resourcePath);
    if (!norm) {
        if (refused_.emplace(resourcePath).second)
            std::cerr << "plinkora: sound clip \"" << resourcePath
                      << "\" refused: not a path inside the assets folder\n";
        return nullptr;
    }
    if (auto it = cache_.find(*norm); it != cache_.end()) return it->second;

    std::shared_ptr<AudioClip> clip;
    std::string why;
    if (root_.empty()) {
        why = "no assets folder is set";
    } else {
        const std::string file = root_ + "/" + *norm + ".wav";
        std::error_code ec;
        std::ifstream in;
        if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
        if (!in.is_open()) {
            why = file + " is missing or cannot be read";
        } else {
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            clip = in.bad() ? nullptr : decodeWav(bytes);
            if (!clip) why = file + " is not a PCM or float WAV file";
        }
    }
    if (clip) clip->path = *norm;
    else std::cerr << "plinkora: sound clip \"" << *norm << "\" not loaded: " << why << "; it plays silent\n";
    return cache_[*norm] = clip;
}

namespace {
std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
bool tagIs(const std::uint8_t* p, const char* tag) { return std::equal(p, p + 4, tag); }

constexpr std::uint32_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;
}  // namespace

std::shared_ptr<AudioClip> Resources::decodeWav(const std::vector<std::uint8_t>& bytes) {
    const size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (n < 12 || !tagIs(b, "RIFF") || !tagIs(b + 8, "WAVE")) return nullptr;

    std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFmt = false, haveData = false;
    size_t dataAt = 0, dataLen = 0;
    // The RIFF size is often wrong; walk the chunks by their own sizes.
    for (size_t pos = 12; pos + 8 <= n;) {
        const std::uint8_t* c = b + pos;
        const size_t len = le32(c + 4), body = pos + 8, avail = n - body;
        if (tagIs(c, "fmt ")) {
            if (len < 16 || len > avail) return nullptr;
            format = le16(b + body);
            channels = le16(b + body + 2);
            rate = le32(b + body + 4);
            bits = le16(b + body + 14);
            if (format == kFormatExtensible && len >= 26) format = le16(b + body + 24);
            haveFmt = true;
        } else if (tagIs(c, "data")) {
            // Writers that stream cannot go back to fix the size: take what is there.
            dataAt = body;
            dataLen = std::min(len, avail);
            haveData = true;
        }
        if (len > avail) break;
        pos = body + len + (len & 1);
    }
    if (!haveFmt || !haveData) return nullptr;
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && bits == 32;
    if ((!pcm && !flt) || channels < 1 || channels > 2 || rate < 1 || rate > 768000) return nullptr;

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(rate);
    clip->channels = static_cast<int>(channels);
    const size_t width = bits / 8, frames = dataLen / (width * channels);
    clip->samples.resize(frames * channels);
    const std::uint8_t* s = b + dataAt;
    for (auto& out : clip->samples) {
        switch (flt ? 0 : width) {
            case 0: {
                float v = std::bit_cast<float>(le32(s));
                if (std::isnan(v)) v = 0.0f;
                out = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
                break;
            }
            case 1: out = static_cast<std::int16_t>((int(s[0]) - 128) * 256); break;
            case 2: out = static_cast<std::int16_t>(le16(s)); break;
            default: out = static_cast<std::int16_t>(le16(s + width - 2)); break;  // the top 16 bits
        }
        s += width;
    }
    return clip;
}

// ---- RecordingAudioDevice ----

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
    return it != voices_.end() && now_ < it->second.endsAt;
}

std::vector<PlayRecord> RecordingAudioDevice::takePlays() {
    std::vector<PlayRecord> out(log_.begin() + static_cast<std::ptrdiff_t>(taken_), log_.end());
    taken_ = log_.size();
    return out;
}

// ---- AudioSource ----

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), loop(o.loop), playOnStart(o.playOnStart), volume_(o.volume_), pitch_(o.pitch_) {}

AudioSource::~AudioSource() { releaseVoice(); }

void AudioSource::detached() { releaseVoice(); }

AudioDevice* AudioSource::liveDevice() const {
    return voice_ && !deviceAlive_.expired() ? device_ : nullptr;
}

AudioDevice* AudioSource::claimVoice() {
    if (AudioDevice* d = liveDevice()) return d;
    if (!Engine::exists()) return nullptr;
    device_ = &Engine::get().audio();
    deviceAlive_ = device_->lifetime();
    voice_ = device_->createVoice();
    return device_;
}

void AudioSource::releaseVoice() {
    if (AudioDevice* d = liveDevice()) {
        d->stop(voice_);
        d->destroyVoice(voice_);
    }
    voice_ = 0;
    device_ = nullptr;
    deviceAlive_.reset();
}

void AudioSource::setVolume(float v) {
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (AudioDevice* d = liveDevice()) d->setGain(voice_, volume_);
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
    info.pitch = pitch_;
    info.loop = loop;
    info.time = Engine::get().time().time();
    d->setGain(voice_, volume_);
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
