/*
 * Tests a screen point against the masks above an object, stopping at the first one that excludes
 * it.
 */
#include "engine/ui/rect_mask.hpp"

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"

namespace engine {

bool RectMask::passes(const SceneObject& object, Vector2 screenPoint, const ScreenCamera* camera) {
    for (const SceneObject* at = object.parent(); at; at = at->parent()) {
        auto* mask = at->getComponent<RectMask>();
        if (!mask || !mask->isActiveAndEnabled()) {
            continue;
        }
        auto* rect = at->getComponent<RectTransform>();
        Vector2 local;
        // A mask without a RectTransform excludes nothing, while a point that cannot be projected
        // onto the mask's plane counts as outside.
        if (rect && !(ui_detail::screenPointToLocal(*rect, screenPoint, camera, local) &&
                      rect->rect().contains(local))) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
