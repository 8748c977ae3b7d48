/*
 * Describes a rig's fields to the asset loader, checks a loaded rig, and turns it into scene
 * objects or rest matrices. Bones refer to their parents by name, so the check, the skeleton build
 * and the matrix pass each resolve those names by linear search, which makes them quadratic in the
 * bone count. Building and matrices take one forward pass that relies on the parent-first order
 * the check enforces.
 */
#include "engine/animation/avatar.hpp"

#include "engine/animation/finite.hpp"
#include "engine/animation/record_traits.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

// Must come before Avatar::describe, whose bones field reads each list element through this
// specialisation.
template <>
struct FieldTraits<AvatarBone> : RecordFieldTraits<AvatarBone> {};

void AvatarBone::describe(FieldSetBuilder<AvatarBone>& type) {
    type.field("name", &AvatarBone::name)
        .field("parent", &AvatarBone::parent)
        .field("position", &AvatarBone::position)
        .field("rotation", &AvatarBone::rotation)
        .field("scale", &AvatarBone::scale);
}

void Avatar::describe(FieldSetBuilder<Avatar>& type) {
    type.field("bones", &Avatar::bones);
}

int Avatar::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const AvatarBone* Avatar::find(std::string_view name) const {
    const int index = indexOf(name);
    // Points into bones, so adding or removing bones can leave it dangling.
    return index < 0 ? nullptr : &bones[static_cast<std::size_t>(index)];
}

Result<void> Avatar::validate() const {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const AvatarBone& bone = bones[i];
        if (bone.name.empty()) {
            return Error{"bone " + std::to_string(i) + " has no name"};
        }
        // The lookup returns the first match, so a later duplicate finds the earlier index: with
        // hip, leg, leg, the bone at 2 gets 1.
        const int self = indexOf(bone.name);
        if (static_cast<std::size_t>(self) != i) {
            return Error{"the bone name \"" + bone.name + "\" is used twice"};
        }
        if (!bone.parent.empty()) {
            const int parent = indexOf(bone.parent);
            // Using >= also refuses a bone that names itself as parent, and with it every cycle.
            if (parent < 0 || static_cast<std::size_t>(parent) >= i) {
                return Error{"the parent \"" + bone.parent + "\" of \"" + bone.name +
                             "\" is not listed before it"};
            }
        }
        if (!finite::all(bone.position) || !finite::all(bone.rotation) ||
            !finite::all(bone.scale)) {
            return Error{"the rest pose of \"" + bone.name + "\" has values that are not numbers"};
        }
    }
    return {};
}

SceneObject* Avatar::buildSkeleton(SceneObject& parent) const {
    std::vector<SceneObject*> built(bones.size(), nullptr);
    SceneObject* root = nullptr;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const AvatarBone& bone = bones[i];
        const int parentIndex = bone.parent.empty() ? -1 : indexOf(bone.parent);
        // An unknown or later parent has no object built yet, so the bone hangs under the given
        // parent instead.
        SceneObject* under = parentIndex >= 0 && static_cast<std::size_t>(parentIndex) < i
                                 ? built[static_cast<std::size_t>(parentIndex)]
                                 : &parent;
        SceneObject& object = Runtime::current().createObject(bone.name, under);
        object.transform().setLocalPosition(bone.position);
        object.transform().setLocalRotation(bone.rotation);
        object.transform().setLocalScale(bone.scale);
        built[i] = &object;
        if (!root && under == &parent) {
            root = &object;
        }
    }
    return root;
}

std::vector<Matrix4x4> Avatar::restPoseMatrices() const {
    std::vector<Matrix4x4> matrices(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const AvatarBone& bone = bones[i];
        const Matrix4x4 local = Matrix4x4::trs(bone.position, bone.rotation, bone.scale);
        const int parent = bone.parent.empty() ? -1 : indexOf(bone.parent);
        // The parent's matrix is already complete here. Unrotated and unscaled, a root at x = 1
        // with a child at x = 2 puts the child at 3.
        matrices[i] = parent >= 0 && static_cast<std::size_t>(parent) < i
                          ? matrices[static_cast<std::size_t>(parent)] * local
                          : local;
    }
    return matrices;
}

}  // namespace engine
