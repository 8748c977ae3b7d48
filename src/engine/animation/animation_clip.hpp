#pragma once

#include <string>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// Keyframed local placement of one bone. The channels share the key times; a channel is either
// empty (not animated) or has one key per time. Sampling interpolates linearly between keys
// (rotations by slerp) and holds the first and last keys outside them.
struct BoneCurve {
    std::string bone;
    std::vector<float> times;  // ascending
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> scales;

    bool hasPositions() const { return !positions.empty(); }
    bool hasRotations() const { return !rotations.empty(); }
    bool hasScales() const { return !scales.empty(); }

    Vector3 samplePosition(float time) const;
    Quaternion sampleRotation(float time) const;
    Vector3 sampleScale(float time) const;
};

// An animation: bone curves over `length` seconds, played once or looping. With root motion, the
// root bone's horizontal movement (and, with rootRotation, its turn about the up axis) is taken
// out of the pose and handed to the animator as this frame's movement of the whole object.
// Asset file ("type": "AnimationClip"): "length", "loop", "rootMotion", "rootRotation",
// "rootBone", "curves": [{"bone", "times", "positions", "rotations" (Euler degrees [x, y, z] or a
// quaternion [x, y, z, w]), "scales"}].
class AnimationClip {
  public:
    float length = 1.0f;
    bool loop = true;
    bool rootMotion = false;
    bool rootRotation = false;
    std::string rootBone = "Hips";
    std::vector<BoneCurve> curves;

    // The curve of a bone, or -1.
    int curveIndex(const std::string& bone) const;
    // The curve root motion reads, or -1 when the clip has none.
    int rootCurve() const;

    // Seconds into the clip for a normalised time: wrapped when looping, clamped otherwise.
    float clipTime(double normalizedTime) const;

    // Root motion, given the clip's rootCurve(): how far the root has moved (horizontally, in the
    // animated object's space) and turned (degrees about up) since the start of the clip, for a
    // normalised time that counts whole loops, so a looping clip keeps going across its wrap.
    Vector3 rootOffset(int rootCurve, double normalizedTime) const;
    float rootTurn(int rootCurve, double normalizedTime) const;
    // The root bone's pose with the extracted movement taken out.
    Vector3 pinnedRootPosition(int rootCurve, float clipTime) const;
    Quaternion pinnedRootRotation(int rootCurve, float clipTime) const;

    // A positive length; per curve, ascending key times and one key per time in each animated
    // channel, all finite. The loader refuses a clip that fails.
    Result<void> validate() const;

    static void describe(FieldSetBuilder<AnimationClip>& type);

  private:
    Vector3 offsetWithin(int rootCurve, float clipTime) const;
    float turnWithin(int rootCurve, float clipTime) const;
};

}  // namespace engine
