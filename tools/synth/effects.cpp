// One-shot sound effects. Most are built from decaying sinusoids (the way a
// struck gem, glass or bell actually rings) plus short filtered noise.
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp.h"
#include "synth.h"

namespace synth {
namespace {

using namespace dsp;
using Mono = std::vector<double>;

// Every effect peaks here; loudness between effects is the game's business.
constexpr double kEffectPeakDb = -1.5;

Mono makeBuffer(double seconds) { return Mono(toFrames(seconds), 0.0); }

// One ringing mode of a struck object.
struct Partial {
    double freq = 440.0;
    double amp = 1.0;
    double tau = 0.1;          // exponential decay time constant, seconds
    double attack = 0.001;     // smooth onset so strikes are crisp but never click
    double glide = 0.0;        // relative pitch offset at the strike, decays away
    double glideTau = 0.004;
    double tremHz = 0.0;       // amplitude shimmer
    double tremDepth = 0.0;
    double phase = 0.0;        // cycles
};

void addPartial(Mono& out, double start, const Partial& p) {
    const std::size_t s0 = toFrames(start);
    if (s0 >= out.size()) return;
    // exp(-14) is ~-120 dB, well past 16-bit silence.
    const std::size_t n = std::min(out.size() - s0, toFrames(p.tau * 14.0) + 1);
    const double decayStep = std::exp(-1.0 / (p.tau * kRate));
    const double glideStep = std::exp(-1.0 / (p.glideTau * kRate));
    double gain = p.amp, glide = p.glide, phase = p.phase;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = gain * attack(t, p.attack) * sine(phase);
        if (p.tremDepth > 0.0) v *= 1.0 - p.tremDepth * 0.5 * (1.0 - sine(p.tremHz * t));
        out[s0 + i] += v;
        phase += p.freq * (1.0 + glide) / kRate;
        gain *= decayStep;
        glide *= glideStep;
    }
}

// A burst of filtered white noise: contact clicks, cracks and air.
template <class Filter>
void addNoise(Mono& out, double start, double amp, double att, double tau, Filter filter, Rng& rng) {
    const std::size_t s0 = toFrames(start);
    if (s0 >= out.size()) return;
    const std::size_t n = std::min(out.size() - s0, toFrames(att + tau * 12.0) + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = attack(t, att) * std::exp(-std::max(0.0, t - att) / tau);
        out[s0 + i] += amp * env * filter.process(rng.bipolar());
    }
}

// Small bell with nearly harmonic partials, so it still sounds clean when the
// game plays it back faster for higher pitches.
void addBell(Mono& out, double start, double freq, double amp, double tau, double shimmerHz = 0.0) {
    addPartial(out, start, {.freq = freq, .amp = amp, .tau = tau, .attack = 0.0015});
    if (shimmerHz > 0.0)
        addPartial(out, start, {.freq = freq + shimmerHz, .amp = amp * 0.3, .tau = tau * 0.8, .attack = 0.002,
                                .phase = 0.25});
    addPartial(out, start, {.freq = freq * 2.0, .amp = amp * 0.28, .tau = tau * 0.4, .attack = 0.001});
    addPartial(out, start, {.freq = freq * 3.0, .amp = amp * 0.1, .tau = tau * 0.22, .attack = 0.001});
    addPartial(out, start, {.freq = freq * 4.07, .amp = amp * 0.05, .tau = tau * 0.12, .attack = 0.001});
}

void applyRoom(Mono& x, double size, double damping, double wet) {
    Reverb room(size, damping);
    OnePoleHP keepLowsDry(250.0);
    for (double& s : x) {
        float l = 0.0f, r = 0.0f;
        const float in = static_cast<float>(keepLowsDry.process(s));
        room.process(in, in, l, r);
        s += wet * 0.5 * (l + r);
    }
}

void applyLowpass(Mono& x, double hz) {
    OnePoleLP lp(hz);
    for (double& s : x) s = lp.process(s);
}

// Raised-cosine fade over the tail so every effect ends exactly on zero.
Audio finish(Mono& x, double fadeSeconds, double peakDb = kEffectPeakDb) {
    const std::size_t fade = std::min(x.size(), toFrames(fadeSeconds));
    for (std::size_t i = 0; i < fade; ++i) {
        const double u = static_cast<double>(i + 1) / static_cast<double>(fade);
        x[x.size() - fade + i] *= 0.5 * (1.0 + std::cos(kPi * u));
    }
    Audio a;
    a.channels = 1;
    a.samples.assign(x.begin(), x.end());
    normalise(a, peakDb);
    return a;
}

// A gem settling onto the pile: a soft thump plus a few low-mid modes. The
// onset is rounded off and the whole thing low-passed, because these play
// constantly and must never become tiring.
Audio gemTap(double pitch, double length, const double (&ratios)[3], std::uint64_t seed) {
    Mono x = makeBuffer(length);
    Rng rng(seed);
    addPartial(x, 0.0, {.freq = 230.0 * pitch, .amp = 0.55, .tau = 0.016, .attack = 0.0015, .glide = 0.25,
                        .glideTau = 0.006});
    addPartial(x, 0.0, {.freq = 520.0 * pitch, .amp = 1.0, .tau = 0.02, .attack = 0.0012, .glide = 0.04});
    addPartial(x, 0.0, {.freq = 520.0 * pitch * ratios[0], .amp = 0.4, .tau = 0.011, .attack = 0.001});
    addPartial(x, 0.0, {.freq = 520.0 * pitch * ratios[1], .amp = 0.16, .tau = 0.007, .attack = 0.001});
    addPartial(x, 0.0, {.freq = 520.0 * pitch * ratios[2], .amp = 0.06, .tau = 0.005, .attack = 0.001});
    addNoise(x, 0.0, 0.35, 0.0008, 0.003, Biquad::lowpass(2500.0), rng);
    applyLowpass(x, 4500.0);
    return finish(x, 0.02);
}

}  // namespace

Audio renderGemTap1() {
    static constexpr double kRatios[3] = {2.17, 3.44, 4.9};
    return gemTap(1.0, 0.1, kRatios, 0x6E6D0001);
}

Audio renderGemTap2() {
    static constexpr double kRatios[3] = {2.31, 3.71, 5.3};
    return gemTap(1.17, 0.085, kRatios, 0x6E6D0002);
}

// Two quick rising bell notes. The highest partial stays under ~6 kHz so the
// chime survives being played back at 3x speed for long chains.
Audio renderSuccessChime() {
    Mono x = makeBuffer(0.55);
    addBell(x, 0.0, midiToHz(79), 0.8, 0.2, 2.5);    // G5
    addBell(x, 0.065, midiToHz(84), 1.0, 0.24, 3.0); // C6
    addBell(x, 0.13, midiToHz(88), 0.35, 0.16, 3.5); // E6, a light grace on top
    applyRoom(x, 0.35, 0.5, 0.9);
    return finish(x, 0.12);
}

// Played on every gem selection, so it is brief: three staggered high pings
// of an E major chord with a touch of shimmer and air.
Audio renderCrystalSelect() {
    Mono x = makeBuffer(0.32);
    Rng rng(0xC4157A04);
    addPartial(x, 0.0, {.freq = midiToHz(88), .amp = 0.35, .tau = 0.09, .attack = 0.002});
    const double notes[3] = {midiToHz(95), midiToHz(100), midiToHz(104)};
    const double amps[3] = {1.0, 0.7, 0.45};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.022 * i;
        addPartial(x, start, {.freq = notes[i], .amp = amps[i], .tau = 0.07 - 0.01 * i, .attack = 0.0015,
                              .tremHz = 28.0, .tremDepth = 0.15});
        addPartial(x, start, {.freq = notes[i] * 2.76, .amp = amps[i] * 0.12, .tau = 0.02, .attack = 0.001});
    }
    addNoise(x, 0.0, 0.05, 0.004, 0.03, Biquad::highpass(7000.0), rng);
    applyRoom(x, 0.3, 0.4, 0.7);
    return finish(x, 0.08);
}

// A quick upward pentatonic run of glassy pings, each a slightly detuned pair
// so it twinkles.
Audio renderCrystalSparkle() {
    Mono x = makeBuffer(0.48);
    static constexpr int kRun[8] = {84, 86, 88, 91, 93, 96, 98, 100};
    for (int i = 0; i < 8; ++i) {
        const double f = midiToHz(kRun[i]);
        const double start = 0.03 * i;
        const double amp = 1.0 - 0.05 * i;
        addPartial(x, start, {.freq = f, .amp = amp, .tau = 0.09, .attack = 0.0015, .tremHz = 18.0,
                              .tremDepth = 0.2});
        addPartial(x, start, {.freq = f * 1.0035, .amp = amp * 0.5, .tau = 0.08, .attack = 0.002, .phase = 0.4});
        addPartial(x, start, {.freq = f * 2.0, .amp = amp * 0.15, .tau = 0.04, .attack = 0.001});
    }
    applyRoom(x, 0.5, 0.4, 1.1);
    return finish(x, 0.12);
}

// A shimmering swell: an immediate ping so it feels responsive, then a high A
// major cluster fading in with fast, uneven tremolo over a breath of noise.
Audio renderCrystalShimmer() {
    Mono x = makeBuffer(0.5);
    Rng rng(0xC4157A42);
    addPartial(x, 0.0, {.freq = midiToHz(93), .amp = 0.6, .tau = 0.06, .attack = 0.0015});
    addPartial(x, 0.0, {.freq = midiToHz(100), .amp = 0.35, .tau = 0.05, .attack = 0.0015});
    static constexpr int kCluster[4] = {93, 97, 100, 105};
    static constexpr double kTrem[4] = {11.0, 17.0, 23.0, 14.0};
    for (int i = 0; i < 4; ++i) {
        addPartial(x, 0.02 + 0.025 * i, {.freq = midiToHz(kCluster[i]), .amp = 0.5 - 0.07 * i, .tau = 0.14,
                                         .attack = 0.03 + 0.015 * i, .tremHz = kTrem[i], .tremDepth = 0.35,
                                         .phase = 0.1 * i});
        addPartial(x, 0.02 + 0.025 * i, {.freq = midiToHz(kCluster[i]) * 1.003, .amp = 0.2, .tau = 0.12,
                                         .attack = 0.04});
    }
    addNoise(x, 0.0, 0.08, 0.06, 0.08, Biquad::bandpass(6000.0, 2.0), rng);
    applyRoom(x, 0.5, 0.4, 1.1);
    return finish(x, 0.15);
}

// A gem shattering: a bright noisy crack with a few micro-crackles, the main
// glass ring (inharmonic free-bar ratios) and two smaller fragments after it.
Audio renderGlassPlink() {
    Mono x = makeBuffer(0.42);
    Rng rng(0x61A55012);
    addNoise(x, 0.0, 0.7, 0.0003, 0.0035, Biquad::highpass(2500.0), rng);
    for (int i = 0; i < 5; ++i) {
        // Separate statements: argument evaluation order is unspecified, and
        // the draw order must not depend on the compiler.
        const double at = rng.range(0.004, 0.05);
        const double amp = rng.range(0.15, 0.35);
        addNoise(x, at, amp, 0.0002, 0.0008, Biquad::highpass(3000.0), rng);
    }

    static constexpr double kRatios[4] = {1.0, 2.32, 4.25, 6.63};
    static constexpr double kAmps[4] = {1.0, 0.45, 0.22, 0.08};
    static constexpr double kTaus[4] = {0.13, 0.06, 0.03, 0.015};
    const auto shard = [&](double start, double f0, double amp, double tauScale) {
        for (int k = 0; k < 4; ++k)
            addPartial(x, start, {.freq = f0 * kRatios[k], .amp = amp * kAmps[k], .tau = kTaus[k] * tauScale,
                                  .attack = 0.0006, .phase = 0.17 * k});
    };
    shard(0.0, 1760.0, 1.0, 1.0);
    shard(0.028, 2350.0, 0.4, 0.55);
    shard(0.07, 3010.0, 0.25, 0.4);
    applyRoom(x, 0.4, 0.3, 0.8);
    return finish(x, 0.1);
}

// A short wooden-ish "tock": a tick that drops slightly in pitch over a small body.
// It rings a little longer than a bare tick, with more body under it: a click that
// short carries too little to be heard over the music at the same peak.
Audio renderButtonClick() {
    Mono x = makeBuffer(0.07);
    Rng rng(0xB7700001);
    addPartial(x, 0.0, {.freq = 1450.0, .amp = 1.0, .tau = 0.011, .attack = 0.0004, .glide = 0.12,
                        .glideTau = 0.002});
    addPartial(x, 0.0, {.freq = 3100.0, .amp = 0.25, .tau = 0.004, .attack = 0.0004});
    addPartial(x, 0.0, {.freq = 620.0, .amp = 0.45, .tau = 0.018, .attack = 0.0008});
    addNoise(x, 0.0, 0.2, 0.0002, 0.0015, Biquad::lowpass(4000.0), rng);
    return finish(x, 0.02);
}

// The same idea, lower, rounder and quieter.
Audio renderButtonClickSoft() {
    Mono x = makeBuffer(0.065);
    Rng rng(0xB7700002);
    addPartial(x, 0.0, {.freq = 820.0, .amp = 1.0, .tau = 0.009, .attack = 0.0008, .glide = 0.08,
                        .glideTau = 0.003});
    addPartial(x, 0.0, {.freq = 1900.0, .amp = 0.12, .tau = 0.004, .attack = 0.0008});
    addPartial(x, 0.0, {.freq = 380.0, .amp = 0.4, .tau = 0.014, .attack = 0.0012});
    addNoise(x, 0.0, 0.12, 0.0004, 0.002, Biquad::lowpass(1800.0), rng);
    applyLowpass(x, 3000.0);
    return finish(x, 0.02, -4.0);
}

// Rising C major arpeggio into a warm held chord, with high sparkles that
// thin out as it rings away.
Audio renderStageClear() {
    Mono x = makeBuffer(1.6);
    Rng rng(0x57A6EC1E);
    static constexpr int kArp[5] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) addBell(x, 0.085 * i, midiToHz(kArp[i]), 0.7, 0.35, 2.0);

    constexpr double chordAt = 0.42;
    static constexpr int kChord[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double f = midiToHz(kChord[i]);
        for (double detune : {-5.0, 5.0})
            addPartial(x, chordAt, {.freq = f * cents(detune), .amp = 0.2, .tau = 0.45, .attack = 0.03,
                                    .phase = rng.uniform()});
        addPartial(x, chordAt, {.freq = f * 2.0, .amp = 0.06, .tau = 0.3, .attack = 0.03});
    }
    addPartial(x, chordAt, {.freq = midiToHz(60), .amp = 0.3, .tau = 0.5, .attack = 0.02});
    addPartial(x, chordAt, {.freq = midiToHz(48), .amp = 0.25, .tau = 0.45, .attack = 0.025});

    static constexpr int kSparkle[6] = {100, 103, 105, 108, 110, 112};
    for (int i = 0; i < 22; ++i) {
        const double t = chordAt + rng.uniform() * 0.95;
        const double fade = 1.0 - (t - chordAt) / 1.1;
        const double f = midiToHz(kSparkle[rng.next() % 6]);
        addPartial(x, t, {.freq = f, .amp = 0.4 * fade, .tau = rng.range(0.05, 0.09), .attack = 0.0015,
                          .tremHz = 20.0, .tremDepth = 0.2});
    }
    applyRoom(x, 0.6, 0.5, 1.2);
    return finish(x, 0.25);
}

}  // namespace synth
