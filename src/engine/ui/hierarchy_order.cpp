/*
 * Turns an object's place in the scene tree into a list of indices and compares two such lists
 * lexicographically.
 */
#include "engine/ui/hierarchy_order.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::ui_detail {

std::vector<std::size_t> hierarchyPath(const SceneObject& object) {
    std::vector<std::size_t> path;
    for (const SceneObject* at = &object; at; at = at->parent()) {
        path.push_back(at->siblingIndex());
    }
    std::size_t sceneIndex = 0;
    if (Runtime::exists() && object.scene()) {
        Runtime& runtime = Runtime::current();
        for (std::size_t i = 0; i < runtime.sceneCount(); ++i) {
            if (&runtime.scene(i) == object.scene()) {
                sceneIndex = i;
                break;
            }
        }
    }
    // Indices were gathered from the object upwards, so the scene index goes in last and the
    // reversal puts it first. The third child of scene 1's first root gives {1, 0, 2}.
    path.push_back(sceneIndex);
    std::reverse(path.begin(), path.end());
    return path;
}

bool hierarchyLess(const SceneObject& a, const SceneObject& b) {
    // A parent's path is a prefix of its child's, so the parent sorts first.
    return hierarchyPath(a) < hierarchyPath(b);
}

}  // namespace engine::ui_detail
