// The two music loops. Notes are written into a circular stereo buffer, so
// anything ringing past the last bar lands back on the first; the echo and
// reverb are primed with the end of the loop before the kept pass, which
// wraps their tails around as well. The result loops with no seam.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp.h"
#include "synth.h"

namespace synth {
namespace {

using namespace dsp;

constexpr double kMusicPeakDb = -1.5;

// Voices mix onto a few stereo buses; each bus has its own echo and reverb
// sends, applied once at mixdown rather than per note.
enum Bus : std::size_t { kPadBus, kKeysBus, kBassBus, kPercBus, kBusCount };

struct Sends {
    double reverb = 0.0, delay = 0.0;
};

class LoopMix {
public:
    explicit LoopMix(std::size_t frames) : frames_(frames) {
        for (auto& bus : buses_) bus.assign(frames * 2, 0.0f);
    }

    // Renders one voice. `fn(t)` returns the mono sample at t seconds after the
    // note starts; it is called once per frame, in order.
    template <class Fn>
    void voice(Bus bus, double start, double length, double pan, Fn&& fn) {
        const auto n = static_cast<long long>(frames_);
        const long long s0 = std::llround(start * kRate);
        auto idx = static_cast<std::size_t>(((s0 % n) + n) % n);
        float gl = 0.0f, gr = 0.0f;
        panGains(pan, gl, gr);
        float* out = buses_[bus].data();
        const std::size_t len = toFrames(length);
        for (std::size_t i = 0; i < len; ++i) {
            const auto v = static_cast<float>(fn(static_cast<double>(i) / kRate));
            out[2 * idx] += v * gl;
            out[2 * idx + 1] += v * gr;
            if (++idx == frames_) idx = 0;
        }
    }

    struct Master {
        std::array<Sends, kBusCount> sends;
        double reverbSize, reverbDamping, reverbWet;
        double delaySeconds, delayFeedback, delayTone, delayWet;
        double lowpassHz;
    };

    Audio master(const Master& m) const {
        Reverb reverb(m.reverbSize, m.reverbDamping);
        PingPongDelay delay(toFrames(m.delaySeconds), m.delayFeedback, m.delayTone);
        Biquad lpL = Biquad::lowpass(m.lowpassHz), lpR = Biquad::lowpass(m.lowpassHz);
        OnePoleHP revHpL(180.0), revHpR(180.0);  // keep the bass out of the reverb
        Audio out;
        out.channels = 2;
        out.samples.assign(frames_ * 2, 0.0f);
        // Run the effects over the end of the loop first so that, when the
        // kept pass starts, their tails hold exactly what the loop's end left
        // ringing. 12 s is far longer than any echo or reverb tail here.
        const std::size_t preroll = std::min(frames_, toFrames(12.0));
        for (std::size_t k = 0; k < preroll + frames_; ++k) {
            const std::size_t i = (k + frames_ - preroll) % frames_;
            float dryL = 0.0f, dryR = 0.0f, revL = 0.0f, revR = 0.0f, dlyL = 0.0f, dlyR = 0.0f;
            for (std::size_t b = 0; b < kBusCount; ++b) {
                const float l = buses_[b][2 * i], r = buses_[b][2 * i + 1];
                const auto rs = static_cast<float>(m.sends[b].reverb), ds = static_cast<float>(m.sends[b].delay);
                dryL += l;
                dryR += r;
                revL += l * rs;
                revR += r * rs;
                dlyL += l * ds;
                dlyR += r * ds;
            }
            float dl = 0.0f, dr = 0.0f, rl = 0.0f, rr = 0.0f;
            delay.process(dlyL, dlyR, dl, dr);
            const auto inL = static_cast<float>(revHpL.process(revL + 0.5f * dl));
            const auto inR = static_cast<float>(revHpR.process(revR + 0.5f * dr));
            reverb.process(inL, inR, rl, rr);
            const double yl = lpL.process(dryL + m.delayWet * dl + m.reverbWet * rl);
            const double yr = lpR.process(dryR + m.delayWet * dr + m.reverbWet * rr);
            if (k >= preroll) {
                out.samples[2 * i] = static_cast<float>(yl);
                out.samples[2 * i + 1] = static_cast<float>(yr);
            }
        }
        normalise(out, kMusicPeakDb);
        return out;
    }

private:
    std::size_t frames_;
    std::array<std::vector<float>, kBusCount> buses_;
};

// Phase accumulator kept in [0, 1).
struct Phasor {
    double phase = 0.0, inc = 0.0;
    Phasor(double hz, double start) : phase(start), inc(hz / kRate) {}
    double tick() {
        const double p = phase;
        phase += inc;
        if (phase >= 1.0) phase -= 1.0;
        return p;
    }
};

// Warm pad: three slightly detuned, soft-harmonic voices spread across the
// stereo field, each breathing gently at its own slow rate.
void pad(LoopMix& mix, Rng& rng, const Wavetable& wave, double start, double hold, double midi, double amp,
         double att, double rel) {
    static constexpr double kDetune[3] = {-7.0, 0.0, 7.0};
    static constexpr double kPan[3] = {-0.6, 0.0, 0.6};
    const double f = midiToHz(midi);
    for (int k = 0; k < 3; ++k) {
        // One draw per statement keeps the order fixed across compilers.
        const double detune = kDetune[k] + rng.range(-1.5, 1.5);
        const double startPhase = rng.uniform();
        const double lfoHz = rng.range(0.15, 0.3);
        const double lfoPhase = rng.uniform();
        Phasor osc(f * cents(detune), startPhase);
        int untilUpdate = 0;
        double env = 0.0;
        mix.voice(kPadBus, start, hold + rel, kPan[k], [=, &wave](double t) mutable {
            // Envelope and breathing move slowly; updating them every 16
            // samples is inaudible and keeps the long pads cheap.
            if (untilUpdate-- == 0) {
                untilUpdate = 15;
                env = amp * swell(t, hold, att, rel) * (1.0 + 0.08 * sine(lfoHz * t + lfoPhase));
            }
            return env * wave.at(osc.tick());
        });
    }
}

// Soft-harmonic pad timbre; brightness scales the upper partials.
Wavetable padWave(double brightness) { return Wavetable({1.0, 0.2 * brightness, 0.06 * brightness}); }

// Soft electric-piano bell: two-operator FM whose brightness fades quickly,
// plus a short third-harmonic "tine" for a little sparkle on the attack.
void epiano(LoopMix& mix, double start, double midi, double amp, double pan) {
    constexpr double kLength = 1.8, kFade = 0.3;
    Phasor osc(midiToHz(midi), 0.0);
    const double indexStep = std::exp(-1.0 / (0.25 * kRate));
    const double decayStep = std::exp(-1.0 / (0.6 * kRate));
    const double tineStep = std::exp(-1.0 / (0.12 * kRate));
    double index = 1.4, gain = amp, tine = amp * 0.12;
    mix.voice(kKeysBus, start, kLength, pan, [=](double t) mutable {
        const double p = osc.tick();
        const double body = gain * sine(p + (index + 0.12) / (2.0 * kPi) * sine(p));
        const double v = swell(t, kLength - kFade, 0.004, kFade) * (body + tine * sine(3.0 * p));
        index *= indexStep;
        gain *= decayStep;
        tine *= tineStep;
        return v;
    });
}

// Plucked string: harmonics that die away faster the higher they are.
void pluck(LoopMix& mix, double start, double hold, double midi, double amp, double pan) {
    constexpr int kMaxHarmonics = 8;
    constexpr double kRelease = 0.2;
    const double f = midiToHz(midi);
    const int count = std::clamp(static_cast<int>(11000.0 / f), 1, kMaxHarmonics);
    std::array<double, kMaxHarmonics> gain{}, step{};
    for (int k = 0; k < count; ++k) {
        const auto h = static_cast<double>(k + 1);
        gain[static_cast<std::size_t>(k)] = amp / std::pow(h, 1.7);
        step[static_cast<std::size_t>(k)] = std::exp(-1.0 / ((0.5 / (1.0 + 0.45 * k)) * kRate));
    }
    Phasor osc(f, 0.0);
    mix.voice(kKeysBus, start, hold + kRelease, pan, [=](double t) mutable {
        const double p = osc.tick();
        double v = 0.0;
        for (int k = 0; k < count; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            v += gain[kk] * sine((k + 1) * p);
            gain[kk] *= step[kk];
        }
        return v * swell(t, hold, 0.003, kRelease);
    });
}

// Round sine bass with a hint of upper harmonics so it reads on small speakers.
void bass(LoopMix& mix, double start, double hold, double midi, double amp) {
    constexpr double kRelease = 0.25;
    Phasor osc(midiToHz(midi), 0.0);
    mix.voice(kBassBus, start, hold + kRelease, 0.0, [=](double t) mutable {
        const double p = osc.tick();
        const double env = swell(t, hold, 0.012, kRelease) * (0.75 + 0.25 * std::exp(-t / 0.2));
        return amp * env * (sine(p) + 0.15 * sine(2.0 * p) + 0.04 * sine(3.0 * p));
    });
}

// Quiet shaker tick: band-passed noise with a fast decay.
void shaker(LoopMix& mix, Rng& rng, double start, double amp, double pan) {
    Biquad band = Biquad::bandpass(7500.0, 0.9);
    mix.voice(kPercBus, start, 0.12, pan, [&rng, band, amp](double t) mutable {
        return amp * swell(t, 0.07, 0.002, 0.05) * std::exp(-t / 0.028) * band.process(rng.bipolar());
    });
}

struct Chord {
    int bass;
    std::array<int, 3> pad;
    std::array<int, 4> arp;
};

std::size_t framesOf(double bpm, int bars) { return loopFrames({.bpm = bpm, .beatsPerBar = 4, .bars = bars}); }

}  // namespace

std::size_t loopFrames(const LoopInfo& loop) {
    return toFrames(60.0 / loop.bpm * loop.beatsPerBar * loop.bars);
}

// Menu: C major at 80 bpm, slow pads, a soft bass and a gentle FM-bell
// arpeggio through a dotted-eighth echo. 12 bars = 36 s.
Audio renderMenuLoop() {
    constexpr double kBpm = 80.0;
    constexpr int kBars = 12;
    constexpr double beat = 60.0 / kBpm, bar = 4.0 * beat;
    LoopMix mix(framesOf(kBpm, kBars));
    Rng rng(0x4D454E55);
    const Wavetable padTone = padWave(1.0);

    const Chord C{36, {55, 60, 64}, {64, 67, 72, 76}};
    const Chord Am{45, {57, 60, 64}, {64, 69, 72, 76}};
    const Chord F{41, {57, 60, 65}, {65, 69, 72, 77}};
    const Chord G{43, {55, 59, 62}, {62, 67, 71, 74}};
    const Chord Dm{38, {57, 62, 65}, {62, 65, 69, 74}};
    const Chord Em{40, {55, 59, 64}, {64, 67, 71, 76}};
    const std::array<const Chord*, kBars> progression = {&C, &Am, &F, &G, &C, &Am, &Dm, &G, &F, &Em, &Dm, &G};

    // One arpeggio shape per four-bar phrase; -1 is a rest.
    static constexpr int kPatterns[3][8] = {
        {0, 1, 2, 3, 2, 1, 2, 1},
        {0, 2, 1, 3, 0, 2, 3, 1},
        {3, 2, 1, 0, 1, 2, 3, -1},
    };

    for (int b = 0; b < kBars; ++b) {
        const Chord& ch = *progression[static_cast<std::size_t>(b)];
        const double t0 = b * bar;
        for (int note : ch.pad) pad(mix, rng, padTone, t0, bar - 0.2, note, 0.04, 0.9, 1.6);
        bass(mix, t0, bar - 0.3, ch.bass, 0.25);
        const int* pattern = kPatterns[b / 4];
        for (int s = 0; s < 8; ++s) {
            if (pattern[s] < 0) continue;
            const double accent = s == 0 ? 1.0 : s == 4 ? 0.85 : 0.65;
            const double vel = accent * rng.range(0.92, 1.05);
            const double jitter = rng.range(-0.004, 0.004);
            epiano(mix, t0 + s * beat * 0.5 + jitter, ch.arp[static_cast<std::size_t>(pattern[s])], 0.24 * vel,
                   0.35 * std::sin(s * 0.8 + b));
        }
    }
    return mix.master({.sends = {{{.reverb = 0.6}, {.reverb = 0.45, .delay = 0.35}, {.reverb = 0.05}, {}}},
                       .reverbSize = 0.8, .reverbDamping = 0.6, .reverbWet = 1.6,
                       .delaySeconds = 0.75 * beat, .delayFeedback = 0.35, .delayTone = 3000.0, .delayWet = 0.45,
                       .lowpassHz = 9000.0});
}

// In game: G major at 100 bpm, a plucked melody over pads, a walking bass and
// a barely-there shaker. 16 bars = 38.4 s.
Audio renderIngameLoop() {
    constexpr double kBpm = 100.0;
    constexpr int kBars = 16;
    constexpr double beat = 60.0 / kBpm, bar = 4.0 * beat, eighth = beat * 0.5;
    LoopMix mix(framesOf(kBpm, kBars));
    Rng rng(0x494E4741);
    const Wavetable padTone = padWave(0.7);

    const Chord G{43, {59, 62, 67}, {}};
    const Chord Em{40, {59, 64, 67}, {}};
    const Chord C{36, {60, 64, 67}, {}};
    const Chord D{38, {57, 62, 66}, {}};
    const Chord Bm{35, {59, 62, 66}, {}};
    const Chord Am{45, {57, 60, 64}, {}};
    const std::array<const Chord*, kBars> progression = {&G, &Em, &C,  &D, &G,  &Em, &C, &D,
                                                         &C, &D,  &Bm, &Em, &Am, &C,  &D, &D};

    // Melody per bar on an eighth-note grid: {start, length, midi note}.
    struct Note {
        int start, length, midi;
    };
    static const std::vector<std::vector<Note>> kMelody = {
        {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}, {4, 3, 79}},
        {{0, 2, 76}, {2, 1, 79}, {3, 1, 76}, {4, 3, 71}},
        {{0, 1, 72}, {1, 1, 76}, {2, 2, 79}, {4, 1, 76}, {5, 1, 74}, {6, 2, 72}},
        {{0, 2, 78}, {2, 2, 76}, {4, 4, 74}},
        {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}, {4, 2, 79}, {6, 2, 81}},
        {{0, 3, 83}, {3, 1, 79}, {4, 4, 76}},
        {{0, 1, 72}, {1, 1, 76}, {2, 1, 79}, {3, 1, 76}, {4, 2, 72}, {6, 2, 71}},
        {{0, 3, 69}, {3, 1, 74}, {4, 4, 78}},
        {{0, 3, 79}, {3, 1, 76}, {4, 2, 72}, {6, 2, 76}},
        {{0, 3, 78}, {3, 1, 74}, {4, 2, 69}, {6, 2, 74}},
        {{0, 2, 71}, {2, 2, 74}, {4, 2, 78}, {6, 2, 83}},
        {{0, 4, 79}, {4, 2, 78}, {6, 2, 76}},
        {{0, 2, 72}, {2, 2, 76}, {4, 3, 81}, {7, 1, 79}},
        {{0, 2, 76}, {2, 1, 72}, {3, 1, 76}, {4, 4, 79}},
        {{0, 2, 78}, {2, 2, 81}, {4, 2, 78}, {6, 2, 74}},
        {{0, 2, 74}, {2, 2, 72}, {4, 3, 69}, {7, 1, 71}},
    };

    // Bass figure in beats: root, a pickup root, the fifth, a pickup root.
    struct BassStep {
        double at, length;
        int interval;
    };
    static constexpr BassStep kBass[4] = {{0.0, 1.4, 0}, {1.5, 0.4, 0}, {2.0, 1.4, 7}, {3.5, 0.4, 0}};

    for (int b = 0; b < kBars; ++b) {
        const Chord& ch = *progression[static_cast<std::size_t>(b)];
        const double t0 = b * bar;
        for (int note : ch.pad) pad(mix, rng, padTone, t0, bar - 0.15, note, 0.035, 0.35, 1.0);
        for (const BassStep& s : kBass) bass(mix, t0 + s.at * beat, s.length * beat, ch.bass + s.interval, 0.3);
        for (const Note& n : kMelody[static_cast<std::size_t>(b)]) {
            const double vel = (n.start % 2 == 0 ? 1.0 : 0.8) * rng.range(0.92, 1.05);
            pluck(mix, t0 + n.start * eighth + rng.range(-0.003, 0.003), n.length * eighth * 0.9, n.midi,
                  0.22 * vel, 0.1);
        }
        for (int s = 0; s < 8; ++s)
            shaker(mix, rng, t0 + s * eighth, (s % 2 == 1 ? 0.045 : 0.02) * rng.range(0.85, 1.1), 0.35);
    }
    return mix.master({.sends = {{{.reverb = 0.6}, {.reverb = 0.3, .delay = 0.22}, {.reverb = 0.05},
                                  {.reverb = 0.15}}},
                       .reverbSize = 0.6, .reverbDamping = 0.5, .reverbWet = 1.2,
                       .delaySeconds = 0.75 * beat, .delayFeedback = 0.3, .delayTone = 3500.0, .delayWet = 0.4,
                       .lowpassHz = 11000.0});
}

}  // namespace synth
