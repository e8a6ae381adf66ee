// Small DSP toolkit for the build-time sound synthesizer: oscillators,
// envelopes, filters, a reverb and a delay. Everything is deterministic so the
// generated assets are byte-identical from one build to the next.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth::dsp {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRate = 44100.0;

inline double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline double cents(double c) { return std::pow(2.0, c / 1200.0); }
inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline std::size_t toFrames(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

// splitmix64: tiny, fast and good enough for audio noise. Always seeded with a
// constant so a rebuild never changes the assets.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return uniform() * 2.0 - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

namespace detail {
inline constexpr int kSineSize = 4096;
inline const std::array<float, kSineSize + 1> kSineTable = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * i / kSineSize));
    return t;
}();
}  // namespace detail

// Sine of a phase given in cycles. Table lookup keeps the music loops fast;
// linear interpolation over 4096 points is far below 16-bit resolution.
inline float sine(double cycles) {
    const double frac = cycles - std::floor(cycles);
    const double x = frac * detail::kSineSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    const float a = detail::kSineTable[static_cast<std::size_t>(i)];
    const float b = detail::kSineTable[static_cast<std::size_t>(i) + 1];
    return a + (b - a) * f;
}

// Single-cycle table built from harmonic amplitudes: one lookup per sample
// instead of one sine per harmonic, for sustained voices.
class Wavetable {
public:
    explicit Wavetable(const std::vector<double>& harmonics) {
        for (int i = 0; i <= kSize; ++i) {
            double v = 0.0;
            for (std::size_t h = 0; h < harmonics.size(); ++h)
                v += harmonics[h] * std::sin(2.0 * kPi * static_cast<double>(h + 1) * i / kSize);
            table_[static_cast<std::size_t>(i)] = static_cast<float>(v);
        }
    }
    // phase in [0, 1)
    float at(double phase) const {
        const double x = phase * kSize;
        const int i = static_cast<int>(x);
        const float f = static_cast<float>(x - i);
        const float a = table_[static_cast<std::size_t>(i)];
        return a + (table_[static_cast<std::size_t>(i) + 1] - a) * f;
    }

private:
    static constexpr int kSize = 2048;
    std::array<float, kSize + 1> table_{};
};

inline double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

// Attack that leaves zero with zero slope, so onsets never click.
inline double attack(double t, double seconds) {
    return seconds <= 0.0 ? (t >= 0.0 ? 1.0 : 0.0) : smoothstep(t / seconds);
}

// Held note: smooth attack, sustain for `hold`, then a raised-cosine release
// that lands exactly on zero after `release` seconds.
inline double swell(double t, double hold, double att, double release) {
    if (t < 0.0) return 0.0;
    double g = attack(t, att);
    if (t > hold) {
        const double u = (t - hold) / release;
        if (u >= 1.0) return 0.0;
        g *= 0.5 * (1.0 + sine(0.25 + 0.5 * u));  // cos(pi u) via the table
    }
    return g;
}

// Constant-power pan, pan in [-1, 1].
inline void panGains(double pan, float& left, float& right) {
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
    left = static_cast<float>(std::cos(a));
    right = static_cast<float>(std::sin(a));
}

struct OnePoleLP {
    double a = 1.0;
    double y = 0.0;
    explicit OnePoleLP(double hz = 20000.0) { setCutoff(hz); }
    void setCutoff(double hz) { a = 1.0 - std::exp(-2.0 * kPi * hz / kRate); }
    double process(double x) { return y += a * (x - y); }
};

struct OnePoleHP {
    OnePoleLP lp;
    explicit OnePoleHP(double hz = 20.0) : lp(hz) {}
    double process(double x) { return x - lp.process(x); }
};

// RBJ cookbook biquad, transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    static Biquad lowpass(double hz, double q = 0.7071) { return make(hz, q, 0); }
    static Biquad highpass(double hz, double q = 0.7071) { return make(hz, q, 1); }
    static Biquad bandpass(double hz, double q = 1.0) { return make(hz, q, 2); }

    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

private:
    static Biquad make(double hz, double q, int kind) {
        const double w = 2.0 * kPi * std::min(hz, kRate * 0.45) / kRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        Biquad f;
        if (kind == 0) {
            f.b0 = (1.0 - cw) * 0.5;
            f.b1 = 1.0 - cw;
            f.b2 = (1.0 - cw) * 0.5;
        } else if (kind == 1) {
            f.b0 = (1.0 + cw) * 0.5;
            f.b1 = -(1.0 + cw);
            f.b2 = (1.0 + cw) * 0.5;
        } else {
            f.b0 = alpha;
            f.b1 = 0.0;
            f.b2 = -alpha;
        }
        f.a1 = -2.0 * cw;
        f.a2 = 1.0 - alpha;
        f.b0 /= a0;
        f.b1 /= a0;
        f.b2 /= a0;
        f.a1 /= a0;
        f.a2 /= a0;
        return f;
    }
};

// Schroeder/Moorer-style stereo reverb: damped parallel combs into series
// allpasses. Cheap, smooth, and plenty for a casual game.
class Reverb {
public:
    // size in [0, 1] sets the tail length, damping in [0, 1] darkens it.
    Reverb(double size, double damping) {
        static constexpr int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static constexpr int kAllpass[4] = {556, 441, 341, 225};
        static constexpr int kSpread = 23;
        const float fb = static_cast<float>(0.7 + 0.28 * std::clamp(size, 0.0, 1.0));
        const float damp = static_cast<float>(0.4 * std::clamp(damping, 0.0, 1.0));
        for (int i = 0; i < 8; ++i) {
            combs_[0][i].init(kComb[i], fb, damp);
            combs_[1][i].init(kComb[i] + kSpread, fb, damp);
        }
        for (int i = 0; i < 4; ++i) {
            allpasses_[0][i].init(kAllpass[i]);
            allpasses_[1][i].init(kAllpass[i] + kSpread);
        }
    }

    void process(float inL, float inR, float& outL, float& outR) {
        const float in = (inL + inR) * 0.015f;
        float acc[2] = {0.0f, 0.0f};
        for (int c = 0; c < 2; ++c) {
            for (auto& comb : combs_[c]) acc[c] += comb.process(in);
            for (auto& ap : allpasses_[c]) acc[c] = ap.process(acc[c]);
        }
        outL = acc[0];
        outR = acc[1];
    }

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0.0f, feedback = 0.0f, damp = 0.0f;
        void init(int len, float fb, float d) {
            buf.assign(static_cast<std::size_t>(len), 0.0f);
            feedback = fb;
            damp = d;
        }
        float process(float x) {
            const float y = buf[pos];
            store = y * (1.0f - damp) + store * damp;
            buf[pos] = x + store * feedback;
            if (++pos == buf.size()) pos = 0;
            return y;
        }
    };
    struct Allpass {
        std::vector<float> buf;
        std::size_t pos = 0;
        void init(int len) { buf.assign(static_cast<std::size_t>(len), 0.0f); }
        float process(float x) {
            const float b = buf[pos];
            buf[pos] = x + b * 0.5f;
            if (++pos == buf.size()) pos = 0;
            return b - x;
        }
    };
    std::array<std::array<Comb, 8>, 2> combs_{};
    std::array<std::array<Allpass, 4>, 2> allpasses_{};
};

// Ping-pong echo with a darkening feedback path so repeats sit behind the mix.
class PingPongDelay {
public:
    PingPongDelay(std::size_t frames, double feedback, double toneHz)
        : left_(frames, 0.0f), right_(frames, 0.0f), feedback_(feedback), lpL_(toneHz), lpR_(toneHz) {}

    void process(float inL, float inR, float& outL, float& outR) {
        const float dl = left_[pos_], dr = right_[pos_];
        left_[pos_] = static_cast<float>(0.5 * (inL + inR) + feedback_ * lpR_.process(dr));
        right_[pos_] = static_cast<float>(feedback_ * lpL_.process(dl));
        if (++pos_ == left_.size()) pos_ = 0;
        outL = dl;
        outR = dr;
    }

private:
    std::vector<float> left_, right_;
    std::size_t pos_ = 0;
    double feedback_;
    OnePoleLP lpL_, lpR_;
};

}  // namespace synth::dsp
