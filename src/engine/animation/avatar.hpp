#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class SceneObject;

// One bone of a rig: its name (which is also its object's name), its parent's name (empty for the
// root bone) and its rest pose relative to the parent.
struct AvatarBone {
    std::string name;
    std::string parent;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();

    static void describe(FieldSetBuilder<AvatarBone>& type);
};

// A rig: the skeleton as a hierarchy of named bones with a rest pose, parents listed before their
// children. An animator with an avatar returns bones the clips leave alone to this rest pose.
// Asset file ("type": "Avatar"): {"bones": [{"name", "parent", "position", "rotation", "scale"}]}.
class Avatar {
  public:
    std::vector<AvatarBone> bones;

    // -1 when there is no bone of that name.
    int indexOf(std::string_view name) const;
    const AvatarBone* find(std::string_view name) const;
    // Every bone named once, every parent known and listed before its children, every rest pose
    // finite. The loader refuses a rig that fails.
    Result<void> validate() const;

    // Builds the bones in rest pose as objects under parent; returns the first root bone (null for
    // an empty rig).
    SceneObject* buildSkeleton(SceneObject& parent) const;
    // Each bone's rest placement relative to the skeleton's parent, in bone order.
    std::vector<Matrix4x4> restPoseMatrices() const;

    static void describe(FieldSetBuilder<Avatar>& type);
};

}  // namespace engine
