/*
 * Generates the character's animation clips as JSON. A clip is a function from progress, 0 to 1,
 * to a pose made of bone angles relative to rest plus a hips position; some functions are plain
 * sine formulas, others blend a few key poses. clips() lists the recipes, and for each one the
 * pose function is sampled at even times and turned into curves per bone, leaving out bones that
 * stay at rest. Turns on a bone add up, so helpers that read earlier angles must run after them.
 * Travel speeds in the pose functions assume the lengths given in the recipe list.
 */
#include <cmath>
#include <functional>
#include <map>

#include "content.hpp"
#include "engine/math/mathf.hpp"

namespace animation_tool {

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// One full turn in radians: sin(TAU * u) has the same value at u = 0 and u = 1, which lets looping
// clips join up.
constexpr float TAU = 2.0f * mathf::PI;

// Local Euler angles (degrees, rest = 0) per bone, and where the hips are.
struct Pose {
    // A bone that is absent counts as being at rest.
    std::map<std::string, Vector3> angles;
    // An absolute position, unlike the angles, so clips shift it with += or -= instead of
    // assigning a small offset.
    Vector3 hips = restPosition("Hips");

    // Adds to what is already there. After handsRest() sets an upper arm to -55, a further turn of
    // 5 leaves it at -50.
    void turn(const std::string& bone, float x, float y = 0, float z = 0) {
        angles[bone] += Vector3{x, y, z};
    }
    // Both sides at once: `out` is mirrored (negated z and y) on the right.
    void both(const std::string& bone, float x, float y = 0, float z = 0) {
        turn("Left" + bone, x, y, z);
        turn("Right" + bone, x, -y, -z);
    }
};

// Rows in clips() fill these fields by position, so their order matters.
struct ClipRecipe {
    std::string name;
    float length = 1.0f;
    bool loop = true;
    bool rootMotion = false;
    // A target rate: curvesFor() rounds to a whole number of intervals and keeps at least two
    // keys.
    int keysPerSecond = 15;
    std::function<Pose(float)> pose;  // of the clip's progress, 0..1
};

float ease(float edge0, float edge1, float u) {
    return mathf::smoothStep(0.0f, 1.0f, (u - edge0) / (edge1 - edge0));
}

// Poses given at a few moments, eased from one to the next.
struct Keyed {
    struct Key {
        float at;
        std::function<void(Pose&)> set;
    };
    // Must hold at least one key, sorted by rising `at`.
    std::vector<Key> keys;

    Pose operator()(float u) const {
        // Finds the first key at or after u. In castFire(), u = 0.65 stops at the 0.8 key, so the
        // blend runs from 0.5 to 0.8 with t = 0.5 and the right upper arm's x is 160 * 0.5 + 250 *
        // 0.5 = 205.
        std::size_t next = 0;
        while (next < keys.size() && keys[next].at < u) {
            ++next;
        }
        // At or before the first key, or past the last, there is no pair to blend, so the end pose
        // is used unchanged.
        if (next == 0 || next == keys.size()) {
            Pose pose;
            keys[next == 0 ? 0 : keys.size() - 1].set(pose);
            return pose;
        }
        Pose from;
        Pose to;
        keys[next - 1].set(from);
        keys[next].set(to);
        const float t = ease(keys[next - 1].at, keys[next].at, u);
        Pose blended;
        // Weighting the two keys separately lets a bone named in one of them blend with rest. In
        // castLightning() the head is at -20 in the 0.45 key and absent at 0.8, so halfway between
        // it is at -10.
        for (const auto& [bone, angle] : from.angles) {
            blended.angles[bone] += angle * (1 - t);
        }
        for (const auto& [bone, angle] : to.angles) {
            blended.angles[bone] += angle * t;
        }
        // Positions are interpolated directly; adding weighted shares to `blended.hips` would
        // count the rest position twice.
        blended.hips = Vector3::lerpUnclamped(from.hips, to.hips, t);
        return blended;
    }
};

// Turns the feet back by 80 % of the combined thigh and knee pitch, which leaves them a little
// tilted with the leg. A thigh at -25 and a knee at 5 give a foot of 16. Call it after the leg
// turns, since it reads their current sums.
void levelFeet(Pose& pose) {
    for (const char* side : {"Left", "Right"}) {
        const std::string s = side;
        const float leg = pose.angles[s + "UpperLeg"].x + pose.angles[s + "LowerLeg"].x;
        pose.turn(s + "Foot", -0.8f * leg);
    }
}

// The legs run half a cycle apart. Negative x swings a thigh or an upper arm forward, so opposite
// signs on the arm and leg of one side make them swing against each other.
Pose walk(float u) {
    Pose pose;
    const float s = std::sin(TAU * u);
    const float c = std::cos(TAU * u);
    pose.turn("LeftUpperLeg", -25 * s);
    pose.turn("RightUpperLeg", 25 * s);
    // The max() lets a knee bend for half the cycle, while its thigh swings forward, and keeps the
    // base bend of 5 for the other half. The left knee reaches 45 at u = 0, the right one at u =
    // 0.5.
    pose.turn("LeftLowerLeg", 5 + 40 * std::pow(std::max(0.0f, c), 2.0f));
    pose.turn("RightLowerLeg", 5 + 40 * std::pow(std::max(0.0f, -c), 2.0f));
    levelFeet(pose);
    // Two dips per cycle, one for each step. The hips are lowest, 0.03 below rest, at u = 0.25 and
    // 0.75, when the thighs are furthest apart.
    pose.hips.y += -0.015f + 0.015f * std::cos(2 * TAU * u);
    // Correct only for a clip length of 1 second, as set in clips().
    pose.hips.z += 1.4f * u;  // 1.4 m/s
    // The y twists of hips, spine, chest and head are 6, -4, -5 and 2 times s. They nearly cancel,
    // so the shoulders turn against the hips while the head keeps looking almost straight ahead.
    pose.turn("Hips", 0, 6 * s, 2 * c);
    pose.turn("Spine", 3, -4 * s);
    pose.turn("Chest", 0, -5 * s);
    pose.turn("Head", -1, 2 * s);
    pose.turn("LeftUpperArm", 22 * s, 0, -7);
    pose.turn("RightUpperArm", -22 * s, 0, 7);
    // The elbow bends further, from -15 to -27, while its own arm is in front.
    pose.turn("LeftLowerArm", -15 - 12 * std::max(0.0f, -s));
    pose.turn("RightLowerArm", -15 - 12 * std::max(0.0f, s));
    return pose;
}

// The stride is the same for all three run clips; `lean` is 0 for straight, 1 for RunLeft and -1
// for RunRight, and tilts just the hips, spine and head.
Pose run(float u, float lean) {
    Pose pose;
    const float s = std::sin(TAU * u);
    const float c = std::cos(TAU * u);
    pose.turn("LeftUpperLeg", -42 * s);
    pose.turn("RightUpperLeg", 42 * s);
    pose.turn("LeftLowerLeg", 15 + 75 * std::pow(std::max(0.0f, c), 1.5f));
    pose.turn("RightLowerLeg", 15 + 75 * std::pow(std::max(0.0f, -c), 1.5f));
    levelFeet(pose);
    pose.hips.y += -0.04f + 0.035f * (0.5f + 0.5f * std::cos(2 * TAU * u));
    // A cycle covers 2.66 m. The 0.7 repeats the length of the run clips in clips(), so changing
    // one means changing the other.
    pose.hips.z += 3.8f * 0.7f * u;  // 3.8 m/s over the 0.7 s cycle
    pose.turn("Hips", 0, 8 * s, 5 * lean);
    pose.turn("Spine", 10, -7 * s, 9 * lean);
    pose.turn("Chest", 4, -8 * s);
    // The head tilts against the hips and spine, so it stays more upright than the leaning body.
    pose.turn("Head", -8, 0, -6 * lean);
    pose.turn("LeftUpperArm", 40 * s, 0, -10);
    pose.turn("RightUpperArm", -40 * s, 0, 10);
    pose.turn("LeftLowerArm", -80 - 10 * s);
    pose.turn("RightLowerArm", -80 + 10 * s);
    return pose;
}

// Sidesteps: the leading leg steps out, the other follows. direction -1 is left.
Pose strafe(float u, float direction) {
    Pose pose;
    const float s = std::sin(TAU * u);
    const std::string lead = direction < 0 ? "Left" : "Right";
    const std::string trail = direction < 0 ? "Right" : "Left";
    // At most one of the two is above zero: the leading leg moves in the first half of the cycle
    // and the trailing leg in the second. At u = 0.25 the leading thigh is at x -15 with a
    // sideways angle of 18, and its knee is at 30.
    const float out = std::max(0.0f, s);
    const float in = std::max(0.0f, -s);
    pose.turn(lead + "UpperLeg", -15 * out, 0, direction * 18 * out);
    pose.turn(lead + "LowerLeg", 30 * out);
    pose.turn(trail + "UpperLeg", -15 * in, 0, direction * 10 * in);
    pose.turn(trail + "LowerLeg", 30 * in);
    levelFeet(pose);
    pose.hips.y += -0.01f + 0.012f * std::cos(2 * TAU * u);
    // A cycle covers 1.2 m; the 0.8 has to match the length of the strafe clips.
    pose.hips.x += direction * 1.5f * 0.8f * u;  // 1.5 m/s over the 0.8 s cycle
    pose.turn("Hips", 0, 0, direction * 3 * s);
    pose.turn("Spine", 2, 0, -direction * 3);
    pose.both("UpperArm", 0, 0, -12);
    pose.both("LowerArm", -20);
    return pose;
}

Pose idle(float u) {
    Pose pose;
    // One sway and two breaths per clip. Both are whole cycles, which the loop needs.
    const float sway = std::sin(TAU * u);
    const float breath = std::sin(2 * TAU * u);
    pose.hips.y -= 0.005f;
    pose.hips.x += 0.012f * sway;
    pose.turn("Hips", 0, 0, 1.5f * sway);
    // Cancels the tilt of the hips so the legs stay upright. Both sides need the same sign here,
    // so both(), which mirrors z, would be wrong.
    pose.turn("LeftUpperLeg", -2, 0, -1.5f * sway);
    pose.turn("RightUpperLeg", -2, 0, -1.5f * sway);
    pose.both("LowerLeg", 4);
    levelFeet(pose);
    pose.turn("Spine", 1 + breath);
    pose.turn("Chest", 1.5f * breath);
    pose.turn("Neck", 0, 3 * sway);
    pose.turn("Head", 1.5f * breath, 6 * sway);
    pose.turn("LeftUpperArm", 2 * sway, 0, -6 - breath);
    pose.turn("RightUpperArm", -2 * sway, 0, 6 + breath);
    pose.both("LowerArm", -10 - 2 * breath);
    return pose;
}

// In the air: rising with the leading leg drawn up, or falling with the arms out.
Pose airborne(float u, bool rising, const std::string& lead) {
    Pose pose;
    const std::string trail = lead == "Left" ? "Right" : "Left";
    const float m = std::sin(TAU * u);
    if (rising) {
        pose.turn(lead + "UpperLeg", -55 + 2 * m);
        pose.turn(lead + "LowerLeg", 75);
        pose.turn(trail + "UpperLeg", 15);
        pose.turn(trail + "LowerLeg", 50);
        pose.both("UpperArm", -35 + 3 * m, 0, -30);
        pose.both("LowerArm", -40);
        pose.turn("Spine", -6);
        pose.turn("Head", 5);
    } else {
        pose.turn(lead + "UpperLeg", -30 + 2 * m);
        pose.turn(lead + "LowerLeg", 25);
        pose.turn(trail + "UpperLeg", 10);
        pose.turn(trail + "LowerLeg", 35);
        pose.both("UpperArm", -15, 0, -65 - 5 * m);
        pose.both("LowerArm", -25);
        pose.turn("Spine", 6);
        pose.turn("Head", 10);
    }
    levelFeet(pose);
    return pose;
}

Pose damage(float u) {
    Pose pose;
    // The recoil reaches its peak at u = 0.2 and fades until the end: 0.1 s up and 0.4 s down in
    // the half-second clip. Both branches give 1 at 0.2, so there is no jump between them.
    const float hit = u < 0.2f ? ease(0, 0.2f, u) : 1 - ease(0.2f, 1, u);
    pose.turn("Spine", -14 * hit);
    pose.turn("Chest", -10 * hit);
    pose.turn("Neck", -6 * hit);
    pose.turn("Head", -18 * hit);
    pose.both("UpperArm", -25 * hit, 0, -25 * hit);
    pose.both("LowerArm", -45 * hit);
    pose.both("UpperLeg", -9 * hit);
    pose.both("LowerLeg", 18 * hit);
    // Thigh -9, knee 18 and foot -9 add up to zero, which keeps the soles level without
    // levelFeet().
    pose.both("Foot", -9 * hit);
    pose.hips.y -= 0.04f * hit;
    pose.hips.z -= 0.03f * hit;
    return pose;
}

// Knees give, then the body falls on its back and settles.
Pose dead(float u) {
    Pose pose;
    // The three phases overlap or follow on: the fall starts at 0.15, before the knees have
    // finished giving at 0.3, and settling begins at 0.75, when the fall is complete.
    const float buckle = ease(0, 0.3f, u);
    const float fall = ease(0.15f, 0.75f, u);
    const float settle = ease(0.75f, 1, u);
    pose.turn("Hips", -88 * fall);
    // The factor (1 - fall) fades out the knee dip while the fall takes over, so the two drops do
    // not add up. The hips end 0.79 below rest.
    pose.hips.y = restPosition("Hips").y - 0.12f * buckle * (1 - fall) - 0.79f * fall;
    pose.hips.z -= 0.35f * fall;
    pose.turn("LeftUpperLeg", -35 * buckle * (1 - fall) - 5 * fall, 0, -8 * fall);
    pose.turn("RightUpperLeg", -35 * buckle * (1 - fall) - 12 * fall, 0, 8 * fall);
    pose.both("LowerLeg", 55 * buckle * (1 - fall) + 10 * fall);
    pose.both("Foot", -20 * buckle * (1 - fall) + 15 * fall);
    pose.both("UpperArm", -30 * fall + 15 * settle, 0, -20 * buckle - 60 * fall);
    pose.both("LowerArm", -20 - 20 * fall + 15 * settle);
    pose.turn("Spine", 10 * buckle - 5 * fall);
    // At the end the pitch is 15 - 25 + 10 = 0 and the head lies turned 25 to the side.
    pose.turn("Head", 15 * buckle - 25 * fall + 10 * settle, 25 * settle);
    return pose;
}

// Casts release their spell at 80 % of the clip, so the throw peaks there.
Pose castFire(float u) {
    // Built on the first call and reused for later samples. The right arm's x keeps rising, 160,
    // 250, 280, because keys are blended as plain numbers: writing the equal angle -110 instead of
    // 250 would send the arm back down through rest instead of over the top.
    static const Keyed keyed{{
        {0.0f,
         [](Pose& p) {
             p.turn("RightUpperArm", 0, 0, 8);
             p.turn("RightLowerArm", -10);
         }},
        {0.5f,
         [](Pose& p) {
             p.turn("RightUpperArm", 160, 0, 15);
             p.turn("RightLowerArm", -100);
             p.turn("LeftUpperArm", -50, 0, -10);
             p.turn("LeftLowerArm", -40);
             p.turn("Spine", -8, 25);
             p.turn("Chest", 0, 10);
             p.turn("Head", 0, -35);
         }},
        {0.8f,
         [](Pose& p) {
             p.turn("RightUpperArm", 250, 0, 5);
             p.turn("RightLowerArm", -10);
             p.turn("LeftUpperArm", -20, 0, -15);
             p.turn("LeftLowerArm", -30);
             p.turn("Spine", 12, -20);
             p.turn("Chest", 0, -10);
             p.turn("Head", 0, 30);
         }},
        {1.0f,
         [](Pose& p) {
             p.turn("RightUpperArm", 280, 0, 5);
             p.turn("RightLowerArm", -20);
             p.turn("LeftUpperArm", -15, 0, -12);
             p.turn("LeftLowerArm", -25);
             p.turn("Spine", 8, -15);
             p.turn("Chest", 0, -8);
             p.turn("Head", 0, 23);
         }},
    }};
    return keyed(u);
}

Pose castIce(float u) {
    // An empty setter stands for the rest pose. Both elbows fold to -120 and then open to -8 at
    // the 0.8 key, which makes the push.
    static const Keyed keyed{{
        {0.0f, [](Pose&) {}},
        {0.55f,
         [](Pose& p) {
             p.both("UpperArm", -25, 0, 10);
             p.both("LowerArm", -120);
             p.turn("Spine", -6);
         }},
        {0.8f,
         [](Pose& p) {
             p.both("UpperArm", -85, 0, 8);
             p.both("LowerArm", -8);
             p.turn("Spine", 10);
             p.turn("Chest", 5);
         }},
        {1.0f,
         [](Pose& p) {
             p.both("UpperArm", -80, 0, 6);
             p.both("LowerArm", -15);
             p.turn("Spine", 8);
             p.turn("Chest", 3);
         }},
    }};
    return keyed(u);
}

Pose castLightning(float u) {
    // The right arm goes up almost overhead at -170 and comes down to about level, -95, at the
    // release.
    static const Keyed keyed{{
        {0.0f, [](Pose&) {}},
        {0.45f,
         [](Pose& p) {
             p.turn("RightUpperArm", -170, 0, 10);
             p.turn("RightLowerArm", -5);
             p.turn("LeftUpperArm", -10, 0, -40);
             p.turn("Spine", -8);
             p.turn("Head", -20);
         }},
        {0.8f,
         [](Pose& p) {
             p.turn("RightUpperArm", -95, 0, 3);
             p.turn("RightLowerArm", -3);
             p.turn("LeftUpperArm", -10, 0, -50);
             p.turn("Spine", 10, -10);
         }},
        {1.0f,
         [](Pose& p) {
             p.turn("RightUpperArm", -85, 0, 3);
             p.turn("RightLowerArm", -8);
             p.turn("LeftUpperArm", -8, 0, -40);
             p.turn("Spine", 6, -6);
         }},
    }};
    return keyed(u);
}

Pose castArcane(float u) {
    // Makes a key setter from five numbers. The inner lambda copies them, since the parameters are
    // gone by the time the setter runs.
    const auto hands = [](float forward, float spread, float elbow, float spineX, float spineY) {
        return [=](Pose& p) {
            p.both("UpperArm", forward, 0, spread);
            p.both("LowerArm", elbow);
            p.turn("Spine", spineX, spineY);
        };
    };
    // The spread alternates between wide and narrow up to 0.6 for the stirring; from 0.7 to 0.8
    // the elbows open from -110 to -5 for the push.
    static const Keyed keyed{{
        {0.0f, [](Pose&) {}},
        {0.15f, hands(-50, 25, -80, 0, 0)},
        {0.3f, hands(-70, 5, -60, 0, 10)},
        {0.45f, hands(-45, 30, -100, 0, -10)},
        {0.6f, hands(-70, 5, -60, 0, 10)},
        {0.7f, hands(-40, 20, -110, -8, 0)},
        {0.8f, hands(-90, 12, -5, 12, 0)},
        {1.0f, hands(-85, 10, -12, 8, 0)},
    }};
    return keyed(u);
}

// Raised in, held, lowered out.
float held(float u, float in, float out) {
    return ease(0, in, u) * (1 - ease(out, 1, u));
}

Pose wave(float u) {
    Pose pose;
    const float raised = held(u, 0.15f, 0.8f);
    pose.turn("RightUpperArm", -10 * raised, 0, 150 * raised);
    // Three swings over the clip, scaled by `raised` so that the forearm is still while the arm is
    // down.
    pose.turn("RightLowerArm", -20 * raised, 0, raised * 30 * std::sin(TAU * 3 * u));
    pose.turn("Head", 0, 10 * raised, -8 * raised);
    pose.turn("Spine", 0, 0, -4 * raised);
    return pose;
}

Pose cheer(float u) {
    Pose pose;
    const float raised = held(u, 0.15f, 0.85f);
    // Mirroring gives z -160 on the left and 160 on the right, which lifts both arms.
    pose.both("UpperArm", 0, 0, -160 * raised);
    pose.both("LowerArm", -15 * raised);
    pose.turn("Head", -10 * raised);
    const float inside = u > 0.2f && u < 0.8f ? 1.0f : 0.0f;
    // The absolute value turns one sine period into two hops between 0.2 and 0.8, peaking at 0.35
    // and 0.65. At u = 0.5, between them, the hop is 0 and the crouch is full, so the hips are
    // 0.08 below rest.
    const float hop = std::fabs(std::sin(TAU * (u - 0.2f) / 0.6f));
    const float crouch = inside * (1 - hop);
    pose.hips.y += inside * (0.1f * hop - 0.08f * crouch);
    pose.both("UpperLeg", -25 * crouch);
    pose.both("LowerLeg", 40 * crouch);
    // Thigh -25, knee 40 and foot -15 cancel, so the feet stay level in the crouch.
    pose.both("Foot", -15 * crouch);
    return pose;
}

// The second and third bow keys are nearly equal, so the bow is held from 0.3 to 0.65 with a
// slight further dip instead of freezing.
Pose bow(float u) {
    static const Keyed keyed{{
        {0.0f, [](Pose&) {}},
        {0.3f,
         [](Pose& p) {
             p.turn("Spine", 35);
             p.turn("Chest", 15);
             p.turn("Neck", 10);
             p.turn("Head", 10);
             // Negative z brings the right arm across the body; wave() uses positive z to lift the
             // same arm out to the side.
             p.turn("RightUpperArm", -35, 0, -20);
             p.turn("RightLowerArm", -95);
             p.turn("LeftUpperArm", 20);
             p.turn("LeftLowerArm", -20);
             p.both("LowerLeg", 5);
             p.hips.z -= 0.05f;
         }},
        {0.65f,
         [](Pose& p) {
             p.turn("Spine", 38);
             p.turn("Chest", 15);
             p.turn("Neck", 10);
             p.turn("Head", 12);
             p.turn("RightUpperArm", -35, 0, -20);
             p.turn("RightLowerArm", -95);
             p.turn("LeftUpperArm", 20);
             p.turn("LeftLowerArm", -20);
             p.both("LowerLeg", 5);
             p.hips.z -= 0.05f;
         }},
        {1.0f, [](Pose&) {}},
    }};
    return keyed(u);
}

// First person: forearms held up in front of the chest, where the camera sees them.
Pose handsIdle(float u) {
    Pose pose;
    const float s = std::sin(TAU * u);
    pose.both("UpperArm", -55 + 1.5f * s, 0, 6);
    // The phase offset makes the forearms run slightly ahead of the upper arms. It is still one
    // full period, so the loop closes.
    pose.both("LowerArm", -55 + 2 * std::sin(TAU * u + 0.5f));
    pose.turn("Chest", s);
    return pose;
}

// First person: the camera stands above the shoulders, so an arm raised above the horizontal
// crosses the middle of the view. The hands' casts and gestures keep the arms at or below it,
// thrusting forward where the body's throws swing overhead.
void handsRest(Pose& p) {
    // The same centre values as handsIdle(), so a cast or emote starts close to the idle pose. It
    // adds turns like any other setter and expects a fresh pose; its signature lets it serve
    // directly as a key.
    p.both("UpperArm", -55, 0, 6);
    p.both("LowerArm", -55);
}

// The right hand cocks back low beside the body, then thrusts the fireball forward.
Pose handsCastFire(float u) {
    // The upper arm goes from 15, behind the body, to -84 at the release. Straight ahead is -90,
    // so it stays just below the horizontal.
    static const Keyed keyed{{
        {0.0f, handsRest},
        {0.45f,
         [](Pose& p) {
             p.turn("RightUpperArm", 15, 0, 12);
             p.turn("RightLowerArm", -110);
             p.turn("LeftUpperArm", -50, 0, 8);
             p.turn("LeftLowerArm", -60);
             p.turn("Chest", 0, 10);
         }},
        {0.8f,
         [](Pose& p) {
             p.turn("RightUpperArm", -84, 0, 10);
             p.turn("RightLowerArm", -6);
             p.turn("LeftUpperArm", -40, 0, 6);
             p.turn("LeftLowerArm", -50);
             p.turn("Chest", 0, -8);
         }},
        {1.0f,
         [](Pose& p) {
             p.turn("RightUpperArm", -72, 0, 8);
             p.turn("RightLowerArm", -22);
             p.turn("LeftUpperArm", -45, 0, 6);
             p.turn("LeftLowerArm", -52);
             p.turn("Chest", 0, -4);
         }},
    }};
    return keyed(u);
}

// The right hand draws back beside the shoulder and darts the spark straight ahead.
Pose handsCastLightning(float u) {
    // The last key does not name the chest, so its turn of -6 eases back to 0 by the end.
    static const Keyed keyed{{
        {0.0f, handsRest},
        {0.45f,
         [](Pose& p) {
             p.turn("RightUpperArm", -20, 0, -12);
             p.turn("RightLowerArm", -115);
             p.turn("LeftUpperArm", -25, 0, -25);
             p.turn("LeftLowerArm", -40);
             p.turn("Chest", 0, 8);
         }},
        {0.8f,
         [](Pose& p) {
             p.turn("RightUpperArm", -86, 0, 6);
             p.turn("RightLowerArm", -3);
             p.turn("LeftUpperArm", -25, 0, -30);
             p.turn("LeftLowerArm", -35);
             p.turn("Chest", 0, -6);
         }},
        {1.0f,
         [](Pose& p) {
             p.turn("RightUpperArm", -76, 0, 5);
             p.turn("RightLowerArm", -15);
             p.turn("LeftUpperArm", -35, 0, -15);
             p.turn("LeftLowerArm", -45);
         }},
    }};
    return keyed(u);
}

// Both hands stir the orb low in front of the chest, then push it away.
Pose handsCastArcane(float u) {
    // Like the helper in castArcane(), but the twist goes to the chest and the spine is left
    // alone.
    const auto hands = [](float forward, float spread, float elbow, float chestY) {
        return [=](Pose& p) {
            p.both("UpperArm", forward, 0, spread);
            p.both("LowerArm", elbow);
            p.turn("Chest", 0, chestY);
        };
    };
    static const Keyed keyed{{
        {0.0f, handsRest},
        {0.15f, hands(-45, 22, -70, 0)},
        {0.3f, hands(-62, 8, -45, 8)},
        {0.45f, hands(-40, 25, -75, -8)},
        {0.6f, hands(-62, 8, -45, 8)},
        {0.7f, hands(-35, 18, -80, 0)},
        {0.8f, hands(-86, 12, -4, 0)},
        {1.0f, hands(-76, 10, -16, 0)},
    }};
    return keyed(u);
}

// Emotes seen from inside: a wave of the right hand in front of the chest, fists pumped low.
Pose handsWave(float u) {
    Pose pose;
    handsRest(pose);
    // The offsets below are added to handsRest(). Fully raised, the right arm stands at -50 with
    // its forearm at -80, and the left at -40 and -45; at both ends of the clip only the rest pose
    // is left.
    const float raised = held(u, 0.15f, 0.8f);
    pose.turn("RightUpperArm", 5 * raised, 0, 4 * raised);
    pose.turn("RightLowerArm", -25 * raised, 0, raised * 28 * std::sin(TAU * 3 * u));
    pose.turn("LeftUpperArm", 15 * raised);
    pose.turn("LeftLowerArm", 10 * raised);
    return pose;
}

Pose handsCheer(float u) {
    Pose pose;
    handsRest(pose);
    const float raised = held(u, 0.15f, 0.85f);
    const float inside = u > 0.2f && u < 0.8f ? 1.0f : 0.0f;
    // Four pumps between 0.2 and 0.8, each lasting 0.15 of the clip. The sine is zero at both
    // limits, so switching `inside` causes no jump.
    const float pump = inside * std::fabs(std::sin(TAU * (u - 0.2f) / 0.3f));
    pose.both("UpperArm", -5 * raised - 12 * pump, 0, -8 * raised);
    pose.both("LowerArm", 25 * raised - 6 * pump);
    return pose;
}

// Samples the poses once, then goes through the bones and writes their values over one shared list
// of times.
Json curvesFor(const ClipRecipe& recipe) {
    // Intervals plus one, since both ends get a key: Run has 0.7 * 20 = 14 intervals and 15 keys.
    // Strafe's 0.8 * 16 = 12.8 is rounded to 13, so its real rate is slightly above 16. The
    // minimum of 2 keeps the division by keyCount - 1 valid.
    const int keyCount = std::max(
        2, static_cast<int>(std::lround(recipe.length * static_cast<float>(recipe.keysPerSecond))) +
               1);
    std::vector<float> times;
    std::vector<Pose> poses;
    for (int k = 0; k < keyCount; ++k) {
        // The last key lands exactly on u = 1, so the end pose is part of the clip.
        const float u = static_cast<float>(k) / static_cast<float>(keyCount - 1);
        times.push_back(recipe.length * u);
        poses.push_back(recipe.pose(u));
    }
    Json timeList = Json::array();
    for (float time : times) {
        timeList.push_back(rounded(time, 4));
    }
    Json curves = Json::array();
    // Bones come from the rig, so an angle stored under a name the rig does not have is dropped
    // without an error.
    for (const RigBone& bone : rig()) {
        Json rotations = Json::array();
        bool turns = false;
        for (Pose& pose : poses) {
            // operator[] inserts a missing bone, which is why `pose` is not const here; the bone
            // then reads as rest.
            const Vector3 angle = pose.angles[bone.name];
            // The limit is on the squared length and so means 0.001 degrees, below what the two
            // stored decimals can show.
            turns = turns || angle.sqrMagnitude() > 1e-6f;
            rotations.push_back(
                Json::array({rounded(angle.x, 2), rounded(angle.y, 2), rounded(angle.z, 2)}));
        }
        Json positions = Json::array();
        bool moves = false;
        if (bone.name == "Hips") {
            for (const Pose& pose : poses) {
                // Again squared: 0.0001, the last decimal that is stored. Hips that keep still are
                // skipped only as long as restPosition("Hips") matches this offset.
                moves = moves || (pose.hips - bone.offset).sqrMagnitude() > 1e-8f;
                positions.push_back(Json::array(
                    {rounded(pose.hips.x, 4), rounded(pose.hips.y, 4), rounded(pose.hips.z, 4)}));
            }
        }
        // A bone that stays at rest throughout gets no curve, which keeps the files small.
        if (!turns && !moves) {
            continue;
        }
        Json curve;
        curve["bone"] = bone.name;
        curve["times"] = timeList;
        if (moves) {
            curve["positions"] = positions;
        }
        if (turns) {
            curve["rotations"] = rotations;
        }
        curves.push_back(curve);
    }
    return curves;
}

Json clipAsset(const ClipRecipe& recipe) {
    Json clip;
    clip["type"] = "AnimationClip";
    clip["length"] = rounded(recipe.length, 4);
    clip["loop"] = recipe.loop;
    // Both keys are left out when there is no root motion, instead of being written as false.
    if (recipe.rootMotion) {
        clip["rootMotion"] = true;
        clip["rootBone"] = "Hips";
    }
    clip["curves"] = curvesFor(recipe);
    return clip;
}

}  // namespace

// The clip names must match names in clips(), as nothing here checks them. CastIce uses one clip
// in both places: its arms reach no higher than -85, so it has no Hands version.
const std::vector<CastMove>& castMoves() {
    static const std::vector<CastMove> moves = {
        {"CastFire", "CastFire", "HandsCastFire"},
        {"CastIce", "CastIce", "CastIce"},
        {"CastLightning", "CastLightning", "HandsCastLightning"},
        {"CastArcane", "CastArcane", "HandsCastArcane"}};
    return moves;
}

const std::vector<Emote>& emotes() {
    // The bow has no Hands version, so its own clip is named twice.
    static const std::vector<Emote> all = {
        {"EmoteWave", "HandsWave"}, {"EmoteCheer", "HandsCheer"}, {"EmoteBow", "EmoteBow"}};
    return all;
}

std::vector<NamedFile> clips() {
    // The walk, run and strafe rows have root motion because their hips travel; their lengths are
    // tied to the speeds in those functions. run(), strafe() and airborne() take more than the
    // progress, so lambdas fix the additional arguments.
    const std::vector<ClipRecipe> recipes = {
        {"Idle", 3.0f, true, false, 10, idle},
        {"Walk", 1.0f, true, true, 16, walk},
        {"Run", 0.7f, true, true, 20, [](float u) { return run(u, 0); }},
        {"RunLeft", 0.7f, true, true, 20, [](float u) { return run(u, 1); }},
        {"RunRight", 0.7f, true, true, 20, [](float u) { return run(u, -1); }},
        {"StrafeLeft", 0.8f, true, true, 16, [](float u) { return strafe(u, -1); }},
        {"StrafeRight", 0.8f, true, true, 16, [](float u) { return strafe(u, 1); }},
        {"JumpRiseLeft", 1.0f, true, false, 8, [](float u) { return airborne(u, true, "Left"); }},
        {"JumpRiseRight", 1.0f, true, false, 8, [](float u) { return airborne(u, true, "Right"); }},
        {"FallLeft", 1.0f, true, false, 8, [](float u) { return airborne(u, false, "Left"); }},
        {"FallRight", 1.0f, true, false, 8, [](float u) { return airborne(u, false, "Right"); }},
        {"Damage", 0.5f, false, false, 20, damage},
        {"Dead", 1.6f, false, false, 15, dead},
        {"CastFire", 1.0f, false, false, 20, castFire},
        {"CastIce", 1.0f, false, false, 20, castIce},
        {"CastLightning", 1.0f, false, false, 20, castLightning},
        {"CastArcane", 1.0f, false, false, 20, castArcane},
        {"EmoteWave", 2.0f, false, false, 15, wave},
        {"EmoteCheer", 2.0f, false, false, 15, cheer},
        {"EmoteBow", 2.0f, false, false, 12, bow},
        {"HandsIdle", 2.0f, true, false, 8, handsIdle},
        {"HandsCastFire", 1.0f, false, false, 20, handsCastFire},
        {"HandsCastLightning", 1.0f, false, false, 20, handsCastLightning},
        {"HandsCastArcane", 1.0f, false, false, 20, handsCastArcane},
        {"HandsWave", 2.0f, false, false, 15, handsWave},
        {"HandsCheer", 2.0f, false, false, 15, handsCheer},
    };
    std::vector<NamedFile> files;
    for (const ClipRecipe& recipe : recipes) {
        files.push_back({"Animations/" + recipe.name, clipAsset(recipe)});
    }
    return files;
}

}  // namespace animation_tool
