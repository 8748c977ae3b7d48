// The music: a small sequencer places instrument notes at beats of a fixed tempo on buses
// (pads, strings, bass, lead, drums); each track is a chord progression repeated bar by bar,
// with layers entering and leaving by section and a melody drawn from the chord and the minor
// pentatonic scale by a seeded walk. The buses get their echo and room, then are mixed and
// normalised.
#include "music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "instruments.hpp"

namespace sound_tool {

namespace {

using Chord = std::array<int, 3>;  // MIDI notes of a triad

// Positions are given in beats and turned into sample offsets at MUSIC_RATE; the buses themselves
// belong to the caller, so the class holds nothing but the tempo and the bar count.
class Sequencer {
  public:
    Sequencer(float bpm, int bars) : beat_(60.0f / bpm), bars_(bars) {}

    float beatSeconds() const { return beat_; }
    // Truncates to a whole sample. At 128 bpm a beat is 0.46875 s, so beat 4 falls on sample
    // 60000. Each position is computed from the start of the track, so rounding does not add up
    // from note to note.
    std::size_t at(float beat) const { return static_cast<std::size_t>(beat * beat_ * MUSIC_RATE); }
    // Adds to what is already on the bus, so chord tones and ringing tails overlap, and the bus
    // grows when a sound runs past its end.
    void place(Buffer& bus, float beat, const Buffer& sound, float gain) {
        mixInto(bus, sound, at(beat), gain);
    }
    // Assumes four beats to a bar. 36 bars at 128 bpm are 144 beats or 67.5 s, giving 2160001
    // samples.
    std::size_t length() const { return at(static_cast<float>(bars_) * 4.0f) + 1; }

  private:
    float beat_;
    int bars_;
};

// A seeded walk over the chord's notes and the scale, mostly by step, resting now and then.
class Melody {
  public:
    // Builds 15 ascending notes, five scale steps in each of three octaves above the root.
    Melody(int root, std::uint32_t seed) : noise_(seed) {
        const int pentatonic[] = {0, 3, 5, 7, 10};
        for (int octave = 0; octave < 3; ++octave) {
            for (int step : pentatonic) {
                scale_.push_back(root + 12 * octave + step);
            }
        }
        // Entry 5 is the root one octave up, for example 81 for a root of 69.
        index_ = 5;
    }
    // The next note (0 for a rest); on strong beats it moves to the nearest chord note.
    int next(const Chord& chord, bool strong) {
        // The draw is uniform in -1..1, so a weak beat rests about 22% of the time. A strong beat
        // skips this draw altogether, which means that changing which beats are strong also
        // changes the rest of the melody.
        if (!strong && noise_.next() > 0.55f) {
            return 0;
        }
        const float r = noise_.next();
        // The chances are 20% for two down, 25% for one down, 25% for one up, 20% for staying and
        // 10% for two up, which leans slightly downwards.
        const int move = r < -0.6f ? -2 : r < -0.1f ? -1 : r < 0.4f ? 1 : r < 0.8f ? 0 : 2;
        // Keeps the walk within entries 2 to 12 of the 15, so the lookup below stays in bounds.
        index_ = std::clamp(index_ + move, 2, static_cast<int>(scale_.size()) - 3);
        int note = scale_[static_cast<std::size_t>(index_)];
        // Tries each chord tone from two octaves below to two above and keeps the closest; on a
        // tie the first one found wins. The reach is limited: {48, 52, 55} offers nothing above
        // 79, so a higher note is pulled down to that.
        if (strong) {
            int best = note;
            int bestDistance = 1000;
            for (int tone : chord) {
                for (int octave = -24; octave <= 24; octave += 12) {
                    const int distance = std::abs(tone + octave - note);
                    if (distance < bestDistance) {
                        best = tone + octave;
                        bestDistance = distance;
                    }
                }
            }
            // Only the returned note is moved. The walk goes on from its own scale position, so a
            // chord change does not make it jump.
            note = best;
        }
        return note;
    }

  private:
    Noise noise_;
    std::vector<int> scale_;
    // Position in scale_, carried from call to call, so a phrase after a pause resumes where the
    // last one stopped.
    int index_;
};

// One mono buffer per layer, kept apart until mixDown so that each can have its own effects and
// level.
struct Buses {
    Buffer pads, strings, bass, lead, drums;
};

// Works on the buses in place, so they hold the processed sound afterwards and should not be mixed
// a second time.
Buffer mixDown(Buses& buses, std::size_t length, float echoBeats, float beatSeconds) {
    // Gives all buses the same length before the effects run: short or unused ones are padded with
    // silence and longer ones cut. The final loop indexes them together, and echo and room never
    // lengthen a buffer, so their tails need this space.
    for (Buffer* bus : {&buses.pads, &buses.strings, &buses.bass, &buses.lead, &buses.drums}) {
        bus->resize(std::max(bus->size(), length), 0.0f);
        bus->resize(length);
    }
    // The delay is given in beats to keep the repeats in time: 0.75 beats at 128 bpm is about 0.35
    // s. The lead gets its echo before its room, so the repeats are reverberated too, while the
    // bass stays dry.
    echo(buses.strings, MUSIC_RATE, echoBeats * beatSeconds, 0.35f, 0.3f);
    echo(buses.lead, MUSIC_RATE, echoBeats * beatSeconds, 0.3f, 0.25f);
    room(buses.pads, MUSIC_RATE, 0.8f, 0.35f);
    room(buses.lead, MUSIC_RATE, 0.6f, 0.25f);
    room(buses.strings, MUSIC_RATE, 0.5f, 0.2f);
    room(buses.drums, MUSIC_RATE, 0.2f, 0.08f);
    Buffer out(length, 0.0f);
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = buses.pads[i] * 0.55f + buses.strings[i] * 0.5f + buses.bass[i] * 0.8f +
                 buses.lead[i] * 0.45f + buses.drums[i] * 0.75f;
    }
    // Levels are set before the fades, so the loudest sample is measured on the unfaded mix and
    // the fades still end at silence.
    normalise(out, 0.7f);
    fadeEdges(out, MUSIC_RATE, 0.05f, 1.5f);
    return out;
}

}  // namespace

// The four chords go round six times. Pads play throughout, the bell line joins in bars 2 to 9 and
// 14 to 21, strings and bass in 4 to 21, and drums in 12 to 19, so the track starts and ends on
// pads alone.
Buffer menuTheme() {
    const int bars = 24;
    Sequencer seq(84.0f, bars);
    const Chord progression[] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    Buses buses;
    Melody melody(69, 11);
    // Each string and hat takes the next value, so adding or removing one changes the seeds of
    // those after it. The melody has its own generator and is not affected.
    std::uint32_t seed = 100;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = progression[bar % 4];
        const float start = static_cast<float>(bar) * 4.0f;
        const bool last = bar == bars - 1;
        for (int tone : chord) {
            // The last chord is held for 3 seconds, not beats; the others last 3.8 beats, about
            // 2.71 s of a 2.86 s bar.
            seq.place(
                buses.pads, start,
                pad({static_cast<float>(tone), last ? 3.0f : 3.8f * seq.beatSeconds(), 0.5f, 0},
                    MUSIC_RATE),
                0.5f);
        }
        if (bar >= 4 && bar < 22) {
            // A rolling arpeggio over two octaves.
            const int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2};
            for (int step = 0; step < 8; ++step) {
                // The second half of the bar is an octave higher. Over {57, 60, 64} the steps give
                // 57, 60, 64, 60, 69, 76, 72, 76.
                const int tone =
                    chord[static_cast<std::size_t>(pattern[step])] + (step >= 4 ? 12 : 0);
                const float velocity = step % 2 == 0 ? 0.55f : 0.4f;
                seq.place(
                    buses.strings, start + 0.5f * static_cast<float>(step),
                    pluckString({static_cast<float>(tone), 0.4f, velocity, ++seed}, MUSIC_RATE),
                    0.6f);
            }
            seq.place(buses.bass, start,
                      bass({static_cast<float>(chord[0] - 12), 1.8f * seq.beatSeconds(), 0.5f, 0},
                           MUSIC_RATE),
                      0.6f);
            seq.place(buses.bass, start + 2.0f,
                      bass({static_cast<float>(chord[0] - 12), 1.6f * seq.beatSeconds(), 0.4f, 0},
                           MUSIC_RATE),
                      0.6f);
        }
        if (bar >= 12 && bar < 20) {
            for (int step = 0; step < 8; ++step) {
                seq.place(buses.drums, start + 0.5f * static_cast<float>(step),
                          hat(MUSIC_RATE, step % 2 == 0 ? 0.25f : 0.15f, false, ++seed), 0.5f);
            }
            seq.place(buses.drums, start, kick(MUSIC_RATE, 0.5f), 0.6f);
            seq.place(buses.drums, start + 2.5f, kick(MUSIC_RATE, 0.35f), 0.6f);
        }
        if ((bar >= 2 && bar < 10) || (bar >= 14 && bar < 22)) {
            // A slow bell line: a note on each beat, some of them rests.
            for (int b = 0; b < 4; ++b) {
                // Called for rests as well, since each call moves the generator on.
                const int note = melody.next(chord, b == 0);
                if (note != 0) {
                    seq.place(buses.lead, start + static_cast<float>(b),
                              bell({static_cast<float>(note + 12), 0.5f, b == 0 ? 0.6f : 0.42f, 0},
                                   MUSIC_RATE),
                              0.5f);
                }
            }
        }
    }
    // Two extra seconds let the last notes and the room ring out; the 1.5 s fade in mixDown falls
    // entirely inside them.
    return mixDown(buses, seq.length() + static_cast<std::size_t>(2.0f * MUSIC_RATE), 0.75f,
                   seq.beatSeconds());
}

// Expects 0 or 1. Tempo and chords treat other values like 1, but the string transposition and the
// seed scale with the number itself.
Buffer battleTrack(int variant) {
    const int bars = 36;
    const float bpm = variant == 0 ? 128.0f : 122.0f;
    Sequencer seq(bpm, bars);
    const Chord first[] = {{62, 65, 69}, {58, 62, 65}, {53, 57, 60}, {60, 64, 67}};
    const Chord second[] = {{64, 67, 71}, {60, 64, 67}, {55, 59, 62}, {62, 66, 69}};
    const Chord* progression = variant == 0 ? first : second;
    Buses buses;
    Melody melody(variant == 0 ? 62 : 64, variant == 0 ? 21u : 37u);
    std::uint32_t seed = 500 + static_cast<std::uint32_t>(variant) * 1000;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = progression[bar % 4];
        const float start = static_cast<float>(bar) * 4.0f;
        const bool intro = bar < 4;
        const bool groove = bar >= 4 && bar < 20;
        // The first stretch lies inside groove and adds to it; the second lies outside, which is
        // why the kick and bass condition below tests both.
        const bool full = (bar >= 12 && bar < 20) || (bar >= 24 && bar < 32);
        const bool breakdown = bar >= 20 && bar < 24;
        const bool outro = bar >= 32;

        for (int tone : chord) {
            // The second track's chords are written higher, so its pads are dropped an octave: 64
            // becomes 52.
            seq.place(buses.pads, start,
                      pad({static_cast<float>(tone - (variant == 0 ? 0 : 12)),
                           3.9f * seq.beatSeconds(), 0.45f, 0},
                          MUSIC_RATE),
                      0.4f);
        }
        // Sixteenth-note strings, climbing the chord.
        if (!intro || bar >= 2) {
            const int pattern[] = {0, 1, 2, 3, 2, 1, 0, 2};
            for (int step = 0; step < 16; ++step) {
                const int index = pattern[step % 8];
                // Pattern value 3 is not a chord index but the root an octave up, so {62, 65, 69}
                // runs 62, 65, 69, 74, 69, 65, 62, 69 twice a bar.
                const int tone =
                    index == 3 ? chord[0] + 12 : chord[static_cast<std::size_t>(index)];
                const float accent = step % 4 == 0 ? 0.5f : 0.3f;
                const float gain = breakdown || intro ? 0.45f : (outro ? 0.35f : 0.55f);
                seq.place(
                    buses.strings, start + 0.25f * static_cast<float>(step),
                    pluckString({static_cast<float>(tone + 12 * variant), 0.12f, accent, ++seed},
                                MUSIC_RATE),
                    gain);
            }
        }
        // Leaves kick and bass out of the intro, the breakdown and the closing bar 35.
        if (groove || full || (outro && bar < 35)) {
            for (int b = 0; b < 4; ++b) {
                seq.place(buses.drums, start + static_cast<float>(b), kick(MUSIC_RATE, 0.9f), 0.8f);
            }
            // Bass: eighths on the root with an octave push before each beat.
            for (int step = 0; step < 8; ++step) {
                // The root sits two octaves down, 62 becoming 38. The first track jumps up an
                // octave on the last eighth only, the second on the fourth and the last.
                const int tone = chord[0] - 24 + (variant == 1 && step % 4 == 3 ? 12 : 0) +
                                 (variant == 0 && step == 7 ? 12 : 0);
                seq.place(buses.bass, start + 0.5f * static_cast<float>(step),
                          bass({static_cast<float>(tone), 0.42f * seq.beatSeconds(),
                                step % 2 == 0 ? 0.8f : 0.6f, 0},
                               MUSIC_RATE),
                          0.7f);
            }
        }
        // Hats already run through the intro, before the kick enters, and pause for the breakdown
        // and the last bar.
        if (!breakdown && !(outro && bar == 35)) {
            for (int step = 0; step < 8; ++step) {
                const bool offbeat = step % 2 == 1;
                seq.place(buses.drums, start + 0.5f * static_cast<float>(step),
                          hat(MUSIC_RATE, offbeat ? 0.45f : 0.25f, full && offbeat, ++seed), 0.55f);
            }
        }
        if (full) {
            // Beats are counted from 0 here, so these are the second and fourth beats of the bar.
            seq.place(buses.drums, start + 1.0f, snare(MUSIC_RATE, 0.8f, ++seed), 0.7f);
            seq.place(buses.drums, start + 3.0f, snare(MUSIC_RATE, 0.8f, ++seed), 0.7f);
            // A lead phrase in eighths, answered an octave lower every other bar.
            for (int step = 0; step < 8; ++step) {
                const int note = melody.next(chord, step % 4 == 0);
                if (note != 0) {
                    // The integer division groups bars in pairs: 12 and 13 play as drawn, 14 and
                    // 15 an octave lower.
                    const int octave = (bar / 2) % 2 == 0 ? 0 : -12;
                    seq.place(buses.lead, start + 0.5f * static_cast<float>(step),
                              lead({static_cast<float>(note + octave), 0.4f * seq.beatSeconds(),
                                    0.55f, 0},
                                   MUSIC_RATE),
                              0.5f);
                }
            }
        }
        if (bar == 23) {
            // A snare roll into the last section.
            for (int step = 0; step < 16; ++step) {
                // Velocity climbs from 0.2 to 0.8 over the sixteen hits, reaching the level of the
                // snares in the section that follows.
                seq.place(buses.drums, start + 0.25f * static_cast<float>(step),
                          snare(MUSIC_RATE, 0.2f + 0.04f * static_cast<float>(step), ++seed), 0.6f);
            }
        }
    }
    return mixDown(buses, seq.length() + static_cast<std::size_t>(2.0f * MUSIC_RATE), 0.75f,
                   seq.beatSeconds());
}

}  // namespace sound_tool
