// The sound effects, each a short recipe: noise shaped by swept filters for whooshes, blasts and
// steps; sine and FM partials for tones, shimmer and zaps; the instruments' bells and pads for the
// interface and the stingers. Every recipe has a seed of its own, so each file comes out the same.
#include "effects.hpp"

#include <cmath>

#include "instruments.hpp"

namespace sound_tool {

namespace {

constexpr float R = EFFECT_RATE;

Buffer silence(float seconds) {
    return Buffer(static_cast<std::size_t>(seconds * R), 0.0f);
}
float timeAt(std::size_t i) {
    return static_cast<float>(i) / R;
}

Buffer click() {
    Buffer out = silence(0.06f);
    Noise noise(7);
    OnePole high;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float tick = high.highPass(noise.next(), 3000.0f, R) * std::exp(-t / 0.002f);
        const float tone = std::sin(TAU * 1850.0f * t) * pluck(t, 0.0005f, 0.012f);
        out[i] = tick * 0.5f + tone * 0.6f;
    }
    return out;
}

// A boot on packed ground: a low thump and a short, dull scuff. Variants differ in pitch, grit
// and length.
Buffer step(int variant) {
    Buffer out = silence(0.2f);
    Noise noise(40 + static_cast<std::uint32_t>(variant));
    StateVariable scuff;
    const float pitch = 85.0f + 12.0f * static_cast<float>(variant);
    const float grit = 1400.0f + 260.0f * static_cast<float>(variant % 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float thump = std::sin(TAU * pitch * t * (1.0f - 0.8f * t)) * pluck(t, 0.002f, 0.03f);
        const float n = scuff.lowPass(noise.next(), grit, 0.3f, R) * pluck(t, 0.004f, 0.045f);
        const float heel = t > 0.03f ? scuff.bandPass() * pluck(t - 0.03f, 0.003f, 0.02f) : 0.0f;
        out[i] = thump * 0.7f + n * 0.9f + heel * 0.3f;
    }
    return out;
}

// Fire: a rising, roaring whoosh with crackles.
Buffer fireCast() {
    Buffer out = silence(0.7f);
    Noise noise(101);
    Noise crackle(102);
    StateVariable roar;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float sweep = 300.0f + 2600.0f * std::sin(PI * std::min(t / 0.5f, 1.0f) * 0.5f);
        const float body = roar.lowPass(noise.next(), sweep, 0.55f, R);
        const float c = crackle.next();
        const float pop = c > 0.985f ? (c - 0.985f) * 40.0f : 0.0f;
        out[i] = (body * 0.9f + pop) * adsr(t, 0.35f, 0.05f, 0.1f, 0.8f, 0.3f);
    }
    return out;
}

// Frost: a cold shimmer of high inharmonic partials over an airy hiss.
Buffer frostCast() {
    Buffer out = silence(0.8f);
    Noise noise(201);
    OnePole air;
    const float partials[] = {1568.0f, 2349.0f, 3136.0f, 3951.0f, 4699.0f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        float s = 0.0f;
        for (int k = 0; k < 5; ++k) {
            const float wobble = 1.0f + 0.006f * std::sin(TAU * (6.0f + static_cast<float>(k)) * t);
            s += std::sin(TAU * partials[k] * wobble * t) *
                 pluck(t - 0.04f * static_cast<float>(k), 0.01f, 0.25f);
        }
        const float hiss =
            air.highPass(noise.next(), 5000.0f, R) * adsr(t, 0.3f, 0.05f, 0.2f, 0.5f, 0.3f);
        out[i] = s * 0.18f + hiss * 0.35f;
    }
    room(out, R, 0.4f, 0.3f);
    return out;
}

// Arcane: a rising FM tone with a soft chorus.
Buffer arcaneCast() {
    Buffer out = silence(0.7f);
    float carrier = 0.0f;
    float chorus = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float hz = 220.0f * std::pow(3.0f, std::min(t / 0.45f, 1.0f));
        const float index = 2.5f * std::exp(-t / 0.3f) + 0.4f;
        carrier += hz / R;
        chorus += hz * 1.007f / R;
        const float mod = std::sin(TAU * carrier * 1.5f) * index;
        const float s = std::sin(TAU * carrier + mod) + 0.6f * std::sin(TAU * chorus + mod);
        out[i] = s * 0.5f * adsr(t, 0.4f, 0.03f, 0.1f, 0.8f, 0.25f);
    }
    echo(out, R, 0.09f, 0.3f, 0.3f);
    return out;
}

// Lightning: a buzzing zap that jitters in pitch, with sharp sparks.
Buffer lightningCast() {
    Buffer out = silence(0.5f);
    Noise jitter(301);
    Noise sparks(302);
    OnePole smooth;
    float phase = 0.0f;
    float wander = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        wander = smooth.lowPass(jitter.next(), 40.0f, R);
        phase += (140.0f + 900.0f * wander * wander + 60.0f * wander) / R;
        const float buzz = std::tanh(4.0f * std::sin(TAU * phase));
        const float spark = sparks.next();
        const float snap = std::abs(spark) > 0.97f ? spark : 0.0f;
        out[i] = (buzz * 0.35f + snap * 0.6f) * adsr(t, 0.25f, 0.005f, 0.1f, 0.6f, 0.2f);
    }
    return out;
}

// An explosion: a swept noise blast over a falling sub thump, in a room. `colour` shifts its
// brightness and `ring` adds a pitched resonance for the magical ones.
Buffer blast(std::uint32_t seed, float seconds, float colour, float ring, float ringHz) {
    Buffer out = silence(seconds);
    Noise noise(seed);
    StateVariable body;
    float thump = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float cutoff = 120.0f + colour * 3500.0f * std::exp(-t / 0.18f);
        const float n = body.lowPass(noise.next(), cutoff, 0.25f, R);
        thump += (35.0f + 90.0f * std::exp(-t / 0.06f)) / R;
        const float sub = std::sin(TAU * thump) * pluck(t, 0.003f, 0.25f);
        const float tone = ring * std::sin(TAU * ringHz * t) * pluck(t, 0.01f, 0.35f);
        out[i] = (n * 1.2f * pluck(t, 0.004f, 0.35f) + sub * 0.9f + tone * 0.4f);
    }
    room(out, R, 0.9f, 0.35f);
    return out;
}

// Ice breaking: a blast with glassy, falling shards on top.
Buffer frostBlast() {
    Buffer out = blast(401, 1.3f, 0.6f, 0.0f, 0.0f);
    Noise when(402);
    for (int shard = 0; shard < 9; ++shard) {
        const float start = 0.02f + 0.05f * static_cast<float>(shard) + 0.02f * when.next();
        const float note = 96.0f - 2.0f * static_cast<float>(shard) + 3.0f * when.next();
        mixInto(out, bell({note, 0.05f, 0.35f, 0}, R), static_cast<std::size_t>(start * R), 0.5f);
    }
    return out;
}

// Thunder: a sharp crack and a long rolling rumble.
Buffer lightningBlast() {
    Buffer out = silence(1.6f);
    Noise noise(501);
    OnePole crackFilter;
    StateVariable rumble;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float n = noise.next();
        const float crack = crackFilter.highPass(n, 1500.0f, R) * pluck(t, 0.001f, 0.03f);
        const float roll = rumble.lowPass(n, 220.0f + 80.0f * std::sin(TAU * 3.0f * t), 0.4f, R) *
                           pluck(t, 0.05f, 0.5f) * (0.8f + 0.2f * std::sin(TAU * 7.0f * t));
        out[i] = crack * 1.2f + roll * 2.2f;
    }
    room(out, R, 1.0f, 0.3f);
    return out;
}

Buffer chime(const std::vector<float>& notes, float spacing) {
    Buffer out = silence(0.6f);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        mixInto(out, bell({notes[k], 0.1f, 0.6f, 0}, R),
                static_cast<std::size_t>(spacing * static_cast<float>(k) * R), 0.6f);
    }
    out.resize(static_cast<std::size_t>(0.6f * R));
    room(out, R, 0.3f, 0.2f);
    return out;
}

// The win stinger: a bright major arpeggio of bells over a warm chord.
Buffer winStinger() {
    Buffer out = silence(2.6f);
    const float notes[] = {72.0f, 76.0f, 79.0f, 84.0f};
    for (int k = 0; k < 4; ++k) {
        mixInto(out, bell({notes[k], 0.2f, 0.8f, 0}, R),
                static_cast<std::size_t>(0.12f * static_cast<float>(k) * R), 0.6f);
        mixInto(
            out,
            pluckString({notes[k] - 12.0f, 0.3f, 0.6f, 600u + static_cast<std::uint32_t>(k)}, R),
            static_cast<std::size_t>(0.12f * static_cast<float>(k) * R), 0.5f);
    }
    for (float tone : {60.0f, 64.0f, 67.0f}) {
        mixInto(out, pad({tone, 1.0f, 0.6f, 0}, R), static_cast<std::size_t>(0.36f * R), 0.5f);
    }
    out.resize(static_cast<std::size_t>(2.6f * R));
    room(out, R, 0.8f, 0.3f);
    return out;
}

// The lose stinger: a slow falling minor line over a dark chord.
Buffer loseStinger() {
    Buffer out = silence(2.8f);
    const float notes[] = {67.0f, 63.0f, 60.0f, 55.0f};
    for (int k = 0; k < 4; ++k) {
        mixInto(out, lead({notes[k], 0.3f, 0.6f, 0}, R),
                static_cast<std::size_t>(0.32f * static_cast<float>(k) * R), 0.6f);
    }
    for (float tone : {48.0f, 51.0f, 55.0f}) {
        mixInto(out, pad({tone, 1.2f, 0.6f, 0}, R), static_cast<std::size_t>(0.6f * R), 0.5f);
    }
    out.resize(static_cast<std::size_t>(2.8f * R));
    room(out, R, 0.9f, 0.35f);
    return out;
}

void finish(Buffer& sound) {
    normalise(sound, 0.65f);
    fadeEdges(sound, R, 0.001f, 0.03f);
}

}  // namespace

std::vector<NamedSound> soundEffects() {
    std::vector<NamedSound> sounds;
    sounds.push_back({"click", click()});
    for (int variant = 0; variant < 4; ++variant) {
        sounds.push_back({"step_" + std::to_string(variant + 1), step(variant)});
    }
    // A spell's cast sound carries the spell's sound name; its explosion adds "_explosion".
    sounds.push_back({"FireBolt", fireCast()});
    sounds.push_back({"FireBolt_explosion", blast(601, 1.5f, 0.8f, 0.0f, 0.0f)});
    sounds.push_back({"FrostLob", frostCast()});
    sounds.push_back({"FrostLob_explosion", frostBlast()});
    sounds.push_back({"ArcaneOrb", arcaneCast()});
    sounds.push_back({"ArcaneOrb_explosion", blast(701, 1.3f, 0.5f, 1.0f, 330.0f)});
    sounds.push_back({"LightningSpark", lightningCast()});
    sounds.push_back({"LightningSpark_explosion", lightningBlast()});
    sounds.push_back({"window_open", chime({76.0f, 83.0f}, 0.07f)});
    sounds.push_back({"window_close", chime({83.0f, 76.0f}, 0.07f)});
    sounds.push_back({"win", winStinger()});
    sounds.push_back({"lose", loseStinger()});
    for (NamedSound& sound : sounds) {
        finish(sound.samples);
    }
    return sounds;
}

}  // namespace sound_tool
