#pragma once

#include <cstdint>
#include <vector>

// The generator's building blocks: a mono buffer of float samples at a fixed rate, oscillators,
// noise, envelopes, filters and a few effects. Everything is deterministic: noise comes from a
// seeded generator and nothing reads the clock.
namespace sound_tool {

using Buffer = std::vector<float>;

constexpr float PI = 3.14159265358979f;
constexpr float TAU = 2.0f * PI;

// xorshift32: the same sequence for the same seed on every machine.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    // Uniform in -1..1.
    float next();

  private:
    std::uint32_t state_;
};

float midiToHz(float note);

// Band-limited enough for these uses: a sum of the first harmonics.
float softSaw(float phase, int harmonics);
float triangle(float phase);

// Attack, decay to sustain, release after `length`; times in seconds.
float adsr(float t, float length, float attack, float decay, float sustain, float release);
// Exponential decay from 1 with a short linear attack.
float pluck(float t, float attack, float decay);

// One-pole low-pass and high-pass, and a resonant state-variable low-pass.
class OnePole {
  public:
    float lowPass(float x, float cutoffHz, float rate);
    float highPass(float x, float cutoffHz, float rate);

  private:
    float state_ = 0.0f;
};

class StateVariable {
  public:
    float lowPass(float x, float cutoffHz, float resonance, float rate);
    float bandPass() const { return band_; }

  private:
    float low_ = 0.0f;
    float band_ = 0.0f;
};

// Adds `source` into `target` from `at` (in samples) scaled by `gain`, growing it as needed.
void mixInto(Buffer& target, const Buffer& source, std::size_t at, float gain);
// A feedback echo and a small diffuse room made of comb and all-pass filters.
void echo(Buffer& buffer, float rate, float delaySeconds, float feedback, float mix);
void room(Buffer& buffer, float rate, float size, float mix);
// Scales so the loudest sample is `peak`, then rounds the edges with a soft clip.
void normalise(Buffer& buffer, float peak);
// Short fades against clicks at both ends.
void fadeEdges(Buffer& buffer, float rate, float inSeconds, float outSeconds);

}  // namespace sound_tool
