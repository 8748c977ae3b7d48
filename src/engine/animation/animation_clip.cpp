/*
 * Reads bone curves from JSON, validates clips and samples them, splitting the root bone's motion
 * into the part that travels and the part that stays in the pose. Sampling goes through locate,
 * which finds the keys around a time and holds the end keys outside their range. clipTime turns a
 * normalized time into seconds within one pass; rootOffset and rootTurn add the completed loops to
 * it, while the pinned functions take out the travel of that one pass, so that it is not counted
 * twice.
 */
#include "engine/animation/animation_clip.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/finite.hpp"
#include "engine/animation/pose_math.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/math/mathf.hpp"

namespace engine {

namespace {

// Equal indices mean that one key is held and t plays no part.
struct KeySpan {
    std::size_t from = 0;
    std::size_t to = 0;
    float t = 0.0f;
};

// The keys either side of a time, and how far between them it lies. A time that is not a number
// holds the first key: every comparison with it is false, so it would find no key at all.
KeySpan locate(const std::vector<float>& times, std::size_t keys, float time) {
    // The shorter list sets the bound, so no index runs past either. With no keys the result still
    // names key 0, which is why callers turn away empty channels first.
    const std::size_t count = std::min(times.size(), keys);
    if (count <= 1 || !(time > times.front())) {
        return {};
    }
    if (time >= times[count - 1]) {
        return {count - 1, count - 1, 0.0f};
    }
    // Finds the first key later than the time; the exits above keep it between the second key and
    // the last. For times 0, 1, 3 and time 2 it is key 2, so from is 1 and t is 0.5. Where keys
    // share a time the last of them is the start, so the value jumps there: times 0, 1, 1, 2 at 1
    // start from key 2.
    const auto next =
        std::upper_bound(times.begin(), times.begin() + static_cast<long>(count), time);
    const auto to = static_cast<std::size_t>(next - times.begin());
    const std::size_t from = to - 1;
    const float span = times[to] - times[from];
    return {from, to, span > 0.0f ? (time - times[from]) / span : 0.0f};
}

template <class T>
T sampleLinear(const std::vector<float>& times, const std::vector<T>& keys, float time,
               T fallback) {
    if (keys.empty()) {
        return fallback;
    }
    const KeySpan span = locate(times, keys.size(), time);
    return span.from == span.to ? keys[span.from]
                                : T::lerpUnclamped(keys[span.from], keys[span.to], span.t);
}

// Heading about the up axis in degrees: where the rotation turns +Z, seen from above.
float headingOf(Quaternion rotation) {
    // Taking x before z makes +Z heading 0 and +X heading 90; the forward's height is ignored, so
    // pitch alone does not count as a turn.
    const Vector3 forward = rotation * Vector3::forward();
    return std::atan2(forward.x, forward.z) * mathf::Rad2Deg;
}

// The caller must have checked that the entry is an array of at least count elements.
void readFloatsInto(const nlohmann::json& entry, float* out, std::size_t count, LoadScope& scope) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = detail::readNumber(entry[i], scope);
    }
}

template <class T>
void readKeys(const nlohmann::json& value, std::vector<T>& out, std::size_t expected,
              LoadScope& scope) {
    // An empty channel is accepted whatever the number of times: it means the bone is not animated
    // that way, and sampling returns the fallback.
    if (!value.is_array() || (value.size() != expected && !value.empty())) {
        scope.fail("expected one key per time (" + std::to_string(expected) + ")");
    }
    out.resize(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& entry = value[i];
        if constexpr (std::is_same_v<T, Quaternion>) {
            if (entry.is_array() && entry.size() == 4) {
                float q[4];
                readFloatsInto(entry, q, 4, scope);
                // Scaled to unit length, so (0, 0, 0, 2) is read as (0, 0, 0, 1).
                out[i] = Quaternion{q[0], q[1], q[2], q[3]}.normalized();
                continue;
            }
            if (entry.is_array() && entry.size() == 3) {
                float e[3];
                readFloatsInto(entry, e, 3, scope);
                out[i] = Quaternion::euler(e[0], e[1], e[2]);
                continue;
            }
            scope.fail(
                "expected a rotation as Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        } else {
            if (!entry.is_array() || entry.size() != 3) {
                scope.fail("expected three numbers per key");
            }
            float v[3];
            readFloatsInto(entry, v, 3, scope);
            out[i] = T{v[0], v[1], v[2]};
        }
    }
}

}  // namespace

// Curves keep their channels aligned with their times, so they are read by hand.
template <>
struct FieldTraits<BoneCurve> {
    static void read(const nlohmann::json& value, BoneCurve& out, LoadScope& scope) {
        if (!value.is_object()) {
            scope.fail("expected a curve {\"bone\", \"times\", ...}");
        }
        // Filled apart and moved out at the end, so a curve that fails to read does not leave out
        // half written.
        BoneCurve curve;
        const auto bone = value.find("bone");
        const auto times = value.find("times");
        if (bone == value.end() || !bone->is_string() || times == value.end()) {
            scope.fail("a curve names its \"bone\" and its key \"times\"");
        }
        curve.bone = bone->get<std::string>();
        // The times come before the loop because their number is what each channel is checked
        // against, and the loop's order is that of the JSON object, not of this code.
        FieldTraits<std::vector<float>>::read(*times, curve.times, scope);
        for (const auto& [key, channel] : value.items()) {
            if (key == "positions") {
                readKeys(channel, curve.positions, curve.times.size(), scope);
            } else if (key == "rotations") {
                readKeys(channel, curve.rotations, curve.times.size(), scope);
            } else if (key == "scales") {
                readKeys(channel, curve.scales, curve.times.size(), scope);
            } else if (key != "bone" && key != "times") {
                // Unknown keys are refused, so a misspelt channel is an error and not a bone that
                // silently stays still.
                scope.fail("a curve has no \"" + key + "\"");
            }
        }
        out = std::move(curve);
    }
};

Vector3 BoneCurve::samplePosition(float time) const {
    return sampleLinear(times, positions, time, Vector3::zero());
}

Vector3 BoneCurve::sampleScale(float time) const {
    return sampleLinear(times, scales, time, Vector3::one());
}

Quaternion BoneCurve::sampleRotation(float time) const {
    if (rotations.empty()) {
        return Quaternion::identity();
    }
    // Same key search as sampleLinear, but blended by slerp, since rotations do not blend as plain
    // vectors do.
    const KeySpan span = locate(times, rotations.size(), time);
    return span.from == span.to ? rotations[span.from]
                                : pose::slerp(rotations[span.from], rotations[span.to], span.t);
}

void AnimationClip::describe(FieldSetBuilder<AnimationClip>& type) {
    type.field("length", &AnimationClip::length)
        .field("loop", &AnimationClip::loop)
        .field("rootMotion", &AnimationClip::rootMotion)
        .field("rootRotation", &AnimationClip::rootRotation)
        .field("rootBone", &AnimationClip::rootBone)
        .field("curves", &AnimationClip::curves);
}

int AnimationClip::curveIndex(const std::string& bone) const {
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (curves[i].bone == bone) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimationClip::rootCurve() const {
    // Either flag is enough to need the root curve. The -1 for no root is accepted by the
    // functions below, which then report no travel.
    return rootMotion || rootRotation ? curveIndex(rootBone) : -1;
}

float AnimationClip::clipTime(double normalizedTime) const {
    if (!std::isfinite(normalizedTime)) {
        return 0.0f;
    }
    // For a length of 2, a looping clip at 1.25 gives 0.5 s and at -0.25 gives 1.5 s, as floor
    // rounds down; a clip that does not loop gives 2 s and 0 s. A looping clip at exactly 1 is
    // back at 0.
    double phase = normalizedTime;
    if (loop) {
        phase -= std::floor(phase);
    } else {
        phase = std::clamp(phase, 0.0, 1.0);
    }
    return static_cast<float>(phase * static_cast<double>(length));
}

Vector3 AnimationClip::offsetWithin(int root, float time) const {
    if (!rootMotion || root < 0) {
        return Vector3::zero();
    }
    const BoneCurve& curve = curves[static_cast<std::size_t>(root)];
    if (!curve.hasPositions()) {
        return Vector3::zero();
    }
    // Travel is measured from the first key, not from the origin, and only over the ground: the
    // height stays with the pose.
    const Vector3 moved = curve.samplePosition(time) - curve.positions.front();
    return {moved.x, 0.0f, moved.z};
}

float AnimationClip::turnWithin(int root, float time) const {
    if (!rootRotation || root < 0) {
        return 0.0f;
    }
    const BoneCurve& curve = curves[static_cast<std::size_t>(root)];
    if (!curve.hasRotations()) {
        return 0.0f;
    }
    // The difference is taken as an angle, so going from heading 170 to -170 is a turn of 20 and
    // not of -340.
    return mathf::deltaAngle(headingOf(curve.rotations.front()),
                             headingOf(curve.sampleRotation(time)));
}

Vector3 AnimationClip::rootOffset(int root, double normalizedTime) const {
    const Vector3 within = offsetWithin(root, clipTime(normalizedTime));
    if (!loop) {
        return within;
    }
    // Each finished loop adds the travel of a whole pass. If a pass moves 3 units steadily, 2.5
    // gives 1.5 + 2 * 3 = 7.5. At exactly 1 the part within is 0 and the loop adds 3, so the
    // offset does not jump back at the wrap.
    const double loops = std::floor(normalizedTime);
    return within + offsetWithin(root, length) * static_cast<float>(loops);
}

float AnimationClip::rootTurn(int root, double normalizedTime) const {
    const float within = turnWithin(root, clipTime(normalizedTime));
    if (!loop) {
        return within;
    }
    // Loops add up without wrapping at 360: at a steady 90 degrees a pass, 4.5 gives 45 + 360 =
    // 405.
    const double loops = std::floor(normalizedTime);
    return within + turnWithin(root, length) * static_cast<float>(loops);
}

Vector3 AnimationClip::pinnedRootPosition(int root, float time) const {
    if (root < 0 || static_cast<std::size_t>(root) >= curves.size()) {
        return Vector3::zero();
    }
    // A root going from (0, 1, 0) to (0, 1.2, 3) ends pinned at (0, 1.2, 0): x and z keep the
    // first key's values while the height plays. Without rootMotion nothing is subtracted.
    return curves[static_cast<std::size_t>(root)].samplePosition(time) - offsetWithin(root, time);
}

Quaternion AnimationClip::pinnedRootRotation(int root, float time) const {
    if (root < 0 || static_cast<std::size_t>(root) >= curves.size()) {
        return Quaternion::identity();
    }
    const Quaternion rotation = curves[static_cast<std::size_t>(root)].sampleRotation(time);
    // The opposite turn is multiplied from the left so that it acts about the up axis outside the
    // bone's own rotation; on the right it would turn about the bone's tilted axis.
    return rootRotation ? Quaternion::angleAxis(-turnWithin(root, time), Vector3::up()) * rotation
                        : rotation;
}

Result<void> AnimationClip::validate() const {
    if (!(std::isfinite(length) && length > 0.0f)) {
        return Error{"the clip length must be a positive number"};
    }
    for (const BoneCurve& curve : curves) {
        const std::size_t keys = curve.times.size();
        const auto aligned = [keys](std::size_t size) { return size == 0 || size == keys; };
        if (!aligned(curve.positions.size()) || !aligned(curve.rotations.size()) ||
            !aligned(curve.scales.size())) {
            return Error{"the curve of \"" + curve.bone +
                         "\" has channels of other lengths than its times"};
        }
        for (std::size_t i = 0; i < keys; ++i) {
            // The search in locate needs ascending times. Equal neighbours pass, as they make a
            // jump; NaN needs the separate test because comparing with it is false.
            if (!std::isfinite(curve.times[i]) || (i > 0 && curve.times[i] < curve.times[i - 1])) {
                return Error{"the key times of \"" + curve.bone + "\" are not ascending numbers"};
            }
        }
        if (!finite::each(curve.positions) || !finite::each(curve.rotations) ||
            !finite::each(curve.scales)) {
            return Error{"the curve of \"" + curve.bone + "\" has keys that are not numbers"};
        }
    }
    return {};
}

}  // namespace engine
