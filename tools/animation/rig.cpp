/*
 * Holds one table of bones, each placed relative to its parent, and derives the rest from it: a
 * bone's index, its position at rest in model space, a flat JSON list and a nested JSON tree.
 * Parents are linked by name, so the lookups scan the table by exact spelling.
 */
#include <stdexcept>

#include "content.hpp"

namespace animation_tool {

using engine::Vector3;

// Order matters here: a bone's place in the list is the index rigIndex returns, and skeletonObject
// starts its tree from the first entry, so the root must stay in front.
const std::vector<RigBone>& rig() {
    // Metres; the model stands on its origin facing +Z, about 1.78 m tall.
    static const std::vector<RigBone> bones = {
        {"Hips", "", {0, 0.95f, 0}},
        {"Spine", "Hips", {0, 0.10f, 0}},
        {"Chest", "Spine", {0, 0.18f, 0}},
        {"Neck", "Chest", {0, 0.22f, 0}},
        {"Head", "Neck", {0, 0.08f, 0}},
        {"LeftShoulder", "Chest", {-0.04f, 0.17f, 0}},
        {"LeftUpperArm", "LeftShoulder", {-0.14f, 0, 0}},
        {"LeftLowerArm", "LeftUpperArm", {0, -0.28f, 0}},
        {"LeftHand", "LeftLowerArm", {0, -0.25f, 0}},
        {"RightShoulder", "Chest", {0.04f, 0.17f, 0}},
        {"RightUpperArm", "RightShoulder", {0.14f, 0, 0}},
        {"RightLowerArm", "RightUpperArm", {0, -0.28f, 0}},
        {"RightHand", "RightLowerArm", {0, -0.25f, 0}},
        {"LeftUpperLeg", "Hips", {-0.10f, -0.04f, 0}},
        {"LeftLowerLeg", "LeftUpperLeg", {0, -0.42f, 0}},
        {"LeftFoot", "LeftLowerLeg", {0, -0.41f, 0}},
        {"LeftToes", "LeftFoot", {0, -0.05f, 0.13f}},
        {"RightUpperLeg", "Hips", {0.10f, -0.04f, 0}},
        {"RightLowerLeg", "RightUpperLeg", {0, -0.42f, 0}},
        {"RightFoot", "RightLowerLeg", {0, -0.41f, 0}},
        {"RightToes", "RightFoot", {0, -0.05f, 0.13f}},
    };
    return bones;
}

int rigIndex(const std::string& name) {
    const auto& bones = rig();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) {
            return static_cast<int>(i);
        }
    }
    // A misspelt parent in the table also ends up here, through restPosition.
    throw std::logic_error("no bone " + name);
}

// Sums offsets up the parent chain until the root's empty parent name; no rotation is involved.
// For LeftUpperLeg that gives x = -0.10 and y = 0.95 - 0.04 = 0.91.
Vector3 restPosition(const std::string& name) {
    const RigBone& bone = rig()[static_cast<std::size_t>(rigIndex(name))];
    return bone.parent.empty() ? bone.offset : restPosition(bone.parent) + bone.offset;
}

namespace {
Json vector(Vector3 v) {
    return Json::array({rounded(v.x, 4), rounded(v.y, 4), rounded(v.z, 4)});
}

Json boneObject(const RigBone& bone) {
    Json object;
    object["id"] = bone.name;
    object["name"] = bone.name;
    object["position"] = vector(bone.offset);
    Json children = Json::array();
    for (const RigBone& child : rig()) {
        if (child.parent == bone.name) {
            children.push_back(boneObject(child));
        }
    }
    // Leaf bones such as Head get no "children" key at all, rather than an empty array.
    if (!children.empty()) {
        object["children"] = children;
    }
    return object;
}
}  // namespace

Json avatarAsset() {
    Json asset;
    asset["type"] = "Avatar";
    Json bones = Json::array();
    for (const RigBone& bone : rig()) {
        Json entry;
        entry["name"] = bone.name;
        // The root is written with an empty parent string.
        entry["parent"] = bone.parent;
        entry["position"] = vector(bone.offset);
        bones.push_back(entry);
    }
    asset["bones"] = bones;
    return asset;
}

Json skeletonObject() {
    return boneObject(rig().front());
}

}  // namespace animation_tool
