// Oscillators, envelopes, filters and effects, each a few lines of textbook DSP: additive saws,
// ADSR and exponential envelopes, one-pole and Chamberlin state-variable filters, a feedback
// echo and a Schroeder room (four combs into two all-passes).
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace sound_tool {

// The shifts never turn a nonzero state into zero, and the constructor replaces a zero seed, on
// which the generator would stick. Dividing by 2^31 and subtracting 1 maps a state of 2^31 to 0.
float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

// Note 69 is 440 Hz and 12 notes double it, so 81 gives 880 Hz. Fractions of a note work too.
float midiToHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// phase counts cycles, not radians. The caller must keep harmonics times the pitch below half the
// sample rate, or the upper ones alias. With many harmonics the peak slightly exceeds 1.
float softSaw(float phase, int harmonics) {
    float sum = 0.0f;
    for (int k = 1; k <= harmonics; ++k) {
        sum += std::sin(TAU * phase * static_cast<float>(k)) / static_cast<float>(k);
    }
    return sum * 0.6f;
}

float triangle(float phase) {
    // Using floor wraps negative phases correctly as well: -0.25 becomes 0.75. The wave is 1 at
    // phase 0, 0 at 0.25 and -1 at 0.5.
    const float p = phase - std::floor(phase);
    return 4.0f * std::abs(p - 0.5f) - 1.0f;
}

// An attack or decay of 0 skips its branch, so neither is ever divided by.
float adsr(float t, float length, float attack, float decay, float sustain, float release) {
    if (t < 0.0f) {
        return 0.0f;
    }
    float level;
    if (t < attack) {
        level = t / attack;
    } else if (t < attack + decay) {
        level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
    } else {
        level = sustain;
    }
    // The release scales whatever the earlier stages give at t, so a note shorter than its attack
    // keeps rising underneath it. With length 0.5 and release 0.2, the factor at 0.6 is 0.5, and
    // it is 0 from 0.7 on.
    if (t > length) {
        level *= std::max(0.0f, 1.0f - (t - length) / release);
    }
    return level;
}

// decay is a time constant: that many seconds after the attack the level is about 0.37.
float pluck(float t, float attack, float decay) {
    if (t < 0.0f) {
        return 0.0f;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

float OnePole::lowPass(float x, float cutoffHz, float rate) {
    // Computed on each call so the cutoff can sweep; it stays between 0 and 1 for positive
    // cutoffs, so the state never overshoots the input.
    const float a = 1.0f - std::exp(-TAU * cutoffHz / rate);
    state_ += a * (x - state_);
    return state_;
}

// Runs the low-pass on the same state, so one object should serve a single signal and a single
// mode.
float OnePole::highPass(float x, float cutoffHz, float rate) {
    return x - lowPass(x, cutoffHz, rate);
}

float StateVariable::lowPass(float x, float cutoffHz, float resonance, float rate) {
    // The cap at a sixth of the rate keeps f at 1 or below, and the damping q never falls under
    // 0.05; together they stop the feedback loop from running away.
    const float f = 2.0f * std::sin(PI * std::min(cutoffHz, rate / 6.0f) / rate);
    const float q = 1.0f - std::clamp(resonance, 0.0f, 0.95f);
    low_ += f * band_;
    const float high = x - low_ - q * band_;
    band_ += f * high;
    return low_;
}

// source and target must be different buffers, because growing target would also change the loop's
// bound.
void mixInto(Buffer& target, const Buffer& source, std::size_t at, float gain) {
    if (target.size() < at + source.size()) {
        target.resize(at + source.size(), 0.0f);
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        target[at + i] += source[i] * gain;
    }
}

void echo(Buffer& buffer, float rate, float delaySeconds, float feedback, float mix) {
    const auto delay = static_cast<std::size_t>(delaySeconds * rate);
    if (delay == 0) {
        return;
    }
    Buffer line(buffer.size(), 0.0f);
    OnePole tone;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // The first repeat is unfiltered and each later one passes the low-pass once more, so they
        // get darker. The line takes the dry sample before the echo is added to it; feedback must
        // stay below 1 for the repeats to die away.
        const float back = i >= delay ? line[i - delay] : 0.0f;
        line[i] = buffer[i] + tone.lowPass(back, 3000.0f, rate) * feedback;
        buffer[i] += back * mix;
    }
}

void room(Buffer& buffer, float rate, float size, float mix) {
    const float combSeconds[] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    const float allPassSeconds[] = {0.005f, 0.0017f};
    Buffer wet(buffer.size(), 0.0f);
    for (float seconds : combSeconds) {
        // The four unequal delays keep the combs' repeats from piling up together. At size 0.8 and
        // 32000 Hz the first is 1330 samples with a feedback of 0.796.
        const auto delay = static_cast<std::size_t>(seconds * rate * (0.6f + size));
        Buffer line(buffer.size(), 0.0f);
        OnePole damp;
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const float back = i >= delay ? line[i - delay] : 0.0f;
            line[i] = buffer[i] + damp.lowPass(back, 4500.0f, rate) * (0.70f + 0.12f * size);
            wet[i] += back * 0.25f;
        }
    }
    // The all-passes run one after the other over the summed combs, in place, and thicken the
    // echoes without changing the frequency balance.
    for (float seconds : allPassSeconds) {
        const auto delay = static_cast<std::size_t>(seconds * rate);
        Buffer line(wet.size(), 0.0f);
        for (std::size_t i = 0; i < wet.size(); ++i) {
            const float back = i >= delay ? line[i - delay] : 0.0f;
            line[i] = wet[i] + back * 0.5f;
            wet[i] = back - 0.5f * line[i];
        }
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] += wet[i] * mix;
    }
}

void normalise(Buffer& buffer, float peak) {
    float loudest = 0.0f;
    for (float s : buffer) {
        loudest = std::max(loudest, std::abs(s));
    }
    // A silent buffer is left as it is, which also avoids dividing by zero.
    if (loudest <= 0.0f) {
        return;
    }
    const float gain = peak / loudest;
    for (float& s : buffer) {
        // The curve maps 1 to 1 but lifts what lies below, so a peak of 0.7 comes out at about
        // 0.82.
        s = std::tanh(s * gain * 1.2f) / std::tanh(1.2f);
    }
}

void fadeEdges(Buffer& buffer, float rate, float inSeconds, float outSeconds) {
    // Limiting both fades to the buffer size keeps short sounds in bounds; where the two overlap,
    // both factors apply.
    const auto in = std::min(buffer.size(), static_cast<std::size_t>(inSeconds * rate));
    const auto out = std::min(buffer.size(), static_cast<std::size_t>(outSeconds * rate));
    for (std::size_t i = 0; i < in; ++i) {
        buffer[i] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (std::size_t i = 0; i < out; ++i) {
        buffer[buffer.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

}  // namespace sound_tool
