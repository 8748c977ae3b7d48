// The instruments: a pad of three detuned soft saws through a slow low-pass, a Karplus-Strong
// string, a filtered saw bass, a triangle lead with delayed vibrato, an inharmonic bell, and
// drums from swept sines and filtered noise.
#include "instruments.hpp"

#include <cmath>

namespace sound_tool {

namespace {
// The fraction of a sample is dropped; seconds must not be negative, since the result is unsigned.
std::size_t samplesFor(float seconds, float rate) {
    return static_cast<std::size_t>(seconds * rate);
}
}  // namespace

// The buffer outlasts the note by the release, so a 1 s note fills 2.2 s. The envelope both scales
// the level and opens the filter, so the pad brightens as it swells.
Buffer pad(const NoteSpec& spec, float rate) {
    const float release = 1.2f;
    Buffer out(samplesFor(spec.seconds + release, rate));
    const float hz = midiToHz(spec.note);
    const float detune[] = {-0.11f, 0.0f, 0.12f};
    // The voices start about a third of a cycle apart, so their waveforms don't line up at the
    // first sample.
    float phases[] = {0.0f, 0.33f, 0.67f};
    StateVariable filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float s = 0.0f;
        for (int v = 0; v < 3; ++v) {
            // Detune is in semitones, hence the division by 12: -0.11 turns 440 Hz into about
            // 437.2 Hz, and the slow beating between voices thickens the sound.
            phases[v] += hz * std::pow(2.0f, detune[v] / 12.0f) / rate;
            s += softSaw(phases[v], 7);
        }
        const float env = adsr(t, spec.seconds, 0.6f, 0.8f, 0.8f, release);
        const float cutoff = 500.0f + 900.0f * env + 200.0f * std::sin(TAU * 0.15f * t);
        out[i] = filter.lowPass(s / 3.0f, cutoff, 0.2f, rate) * env * spec.velocity;
    }
    return out;
}

Buffer pluckString(const NoteSpec& spec, float rate) {
    const float ring = 1.4f;
    Buffer out(samplesFor(spec.seconds + ring, rate));
    const float hz = midiToHz(spec.note);
    // The delay line's length sets the pitch in whole samples: 44100 / 440 = 100.2 becomes 100.
    // Rounding therefore shifts high notes more than low ones.
    const auto period = static_cast<std::size_t>(rate / hz);
    // Two samples is the minimum, so that the averaging below has a distinct neighbour and the
    // modulo never divides by zero.
    Buffer line(period > 1 ? period : 2);
    Noise noise(spec.seed);
    OnePole soften;
    for (float& s : line) {
        s = soften.lowPass(noise.next(), 3500.0f, rate);
    }
    std::size_t at = 0;
    const float damping = 0.996f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t next = (at + 1) % line.size();
        const float value = line[at];
        // Averaging neighbours on every lap wears away high frequencies first, so the string
        // starts bright and mellows. Damping alone leaves 0.996^100, about 0.67, after 100 laps.
        // The output uses the value read before this overwrite.
        line[at] = 0.5f * (value + line[next]) * damping;
        at = next;
        const float t = static_cast<float>(i) / rate;
        // After the note ends the string is muted exponentially; 1.4 s of ring is 5.6 time
        // constants, leaving about 0.4% at the cut.
        const float held = t < spec.seconds ? 1.0f : std::exp(-(t - spec.seconds) / 0.25f);
        out[i] = value * held * spec.velocity;
    }
    return out;
}

Buffer bass(const NoteSpec& spec, float rate) {
    const float release = 0.08f;
    Buffer out(samplesFor(spec.seconds + release, rate));
    const float hz = midiToHz(spec.note);
    float phase = 0.0f;
    StateVariable filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        phase += hz / rate;
        const float body = softSaw(phase, 6) * 0.7f + std::sin(TAU * phase) * 0.6f;
        const float env = adsr(t, spec.seconds, 0.005f, 0.15f, 0.7f, release);
        // The cutoff drops from 1080 Hz at the onset towards 180 Hz, passing about 511 Hz at 0.09
        // s, which gives each note a bright attack.
        const float cutoff = 180.0f + 900.0f * std::exp(-t / 0.09f);
        out[i] = filter.lowPass(body, cutoff, 0.35f, rate) * env * spec.velocity;
    }
    return out;
}

Buffer lead(const NoteSpec& spec, float rate) {
    const float release = 0.25f;
    Buffer out(samplesFor(spec.seconds + release, rate));
    const float hz = midiToHz(spec.note);
    float phase = 0.0f;
    OnePole tone;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float vibrato = t > 0.25f ? 0.004f * std::sin(TAU * 5.2f * t) : 0.0f;
        // Adding up phase keeps the waveform continuous when vibrato sets in after 0.25 s; its
        // depth of 0.4% moves 440 Hz by up to 1.76 Hz either way.
        phase += hz * (1.0f + vibrato) / rate;
        const float s = triangle(phase) * 0.8f + std::sin(TAU * 2.0f * phase) * 0.15f;
        const float env = adsr(t, spec.seconds, 0.02f, 0.2f, 0.65f, release);
        out[i] = tone.lowPass(s, 2600.0f, rate) * env * spec.velocity;
    }
    return out;
}

// The note's seconds only lengthen the buffer; the decay runs from the strike whatever the note's
// length. Higher partials get shorter decays, so the tone grows purer as it rings.
Buffer bell(const NoteSpec& spec, float rate) {
    const float ring = 2.5f;
    Buffer out(samplesFor(spec.seconds + ring, rate));
    const float hz = midiToHz(spec.note);
    const float ratios[] = {1.0f, 2.0f, 2.76f, 5.4f};
    const float gains[] = {1.0f, 0.45f, 0.3f, 0.12f};
    const float decays[] = {1.4f, 0.9f, 0.6f, 0.25f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) {
            // With a fixed pitch, phase can come straight from time, with no accumulator.
            s += std::sin(TAU * hz * ratios[k] * t) * gains[k] * pluck(t, 0.003f, decays[k]);
        }
        out[i] = s * 0.5f * spec.velocity;
    }
    return out;
}

Buffer kick(float rate, float velocity) {
    Buffer out(samplesFor(0.45f, rate));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float hz = 45.0f + 110.0f * std::exp(-t / 0.035f);
        // The pitch falls from 155 Hz towards 45 Hz, so phase must be accumulated; multiplying the
        // current pitch by t would give the wrong sweep.
        phase += hz / rate;
        const float click = std::exp(-t / 0.002f) * 0.3f;
        out[i] = (std::sin(TAU * phase) * pluck(t, 0.002f, 0.16f) + click) * velocity;
    }
    return out;
}

Buffer snare(float rate, float velocity, std::uint32_t seed) {
    Buffer out(samplesFor(0.3f, rate));
    Noise noise(seed);
    OnePole high;
    StateVariable body;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // This high-pass and the low-pass below confine the noise to roughly 900 to 7000 Hz,
        // leaving room beneath for the 185 Hz tone.
        const float n = high.highPass(noise.next(), 900.0f, rate);
        const float tone = std::sin(TAU * 185.0f * t) * pluck(t, 0.001f, 0.05f);
        out[i] =
            (body.lowPass(n, 7000.0f, 0.1f, rate) * pluck(t, 0.001f, 0.07f) * 0.8f + tone * 0.5f) *
            velocity;
    }
    return out;
}

// Open and closed hats differ only in buffer length and decay time.
Buffer hat(float rate, float velocity, bool open, std::uint32_t seed) {
    Buffer out(samplesFor(open ? 0.3f : 0.08f, rate));
    Noise noise(seed);
    OnePole high;
    OnePole higher;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // Two high-passes in series cut the lows more steeply than one; each needs its own filter
        // object because it carries state between samples.
        const float n = higher.highPass(high.highPass(noise.next(), 6000.0f, rate), 8000.0f, rate);
        out[i] = n * pluck(t, 0.0005f, open ? 0.09f : 0.018f) * velocity;
    }
    return out;
}

}  // namespace sound_tool
