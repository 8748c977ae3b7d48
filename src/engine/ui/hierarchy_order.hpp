#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SceneObject;

namespace ui_detail {

// The object's place in the loaded scenes: scene index, then sibling indices from the root down.
// Comparing two paths orders objects as a depth-first walk of the scenes visits them.
std::vector<std::size_t> hierarchyPath(const SceneObject& object);
bool hierarchyLess(const SceneObject& a, const SceneObject& b);

}  // namespace ui_detail
}  // namespace engine
