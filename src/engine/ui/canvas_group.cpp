/*
 * Works out what the groups on and above an object add up to by walking the parents on every call.
 * Nothing is cached, so a changed flag, alpha or parent counts from the next query.
 */
#include "engine/ui/canvas_group.hpp"

#include "engine/math/mathf.hpp"

namespace engine {

namespace {
// Visits the enabled groups that govern the object, nearest first; stops when visit returns false.
template <class Visit>
void forEachGoverningGroup(const SceneObject& object, Visit visit) {
    for (const SceneObject* at = &object; at; at = at->parent()) {
        bool stop = false;
        for (CanvasGroup* group : at->getComponents<CanvasGroup>()) {
            if (!group->enabled()) {
                continue;
            }
            if (!visit(*group)) {
                return;
            }
            // Acted on only after the object's other groups are visited, so their order does not
            // matter.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) {
            return;
        }
    }
}
}  // namespace

void CanvasGroup::setAlpha(float alpha) {
    alpha_ = mathf::clamp01(alpha);
}

float CanvasGroup::alphaFor(const SceneObject& object) {
    float alpha = 1.0f;
    forEachGoverningGroup(object, [&](const CanvasGroup& group) {
        // A group at 0.5 below one at 0.4 gives 0.2.
        alpha *= group.alpha_;
        return true;
    });
    return alpha;
}

bool CanvasGroup::interactableFor(const SceneObject& object) {
    bool interactable = true;
    forEachGoverningGroup(object, [&](const CanvasGroup& group) {
        // The first group that says no ends the walk; with no groups the answer stays true.
        interactable = group.interactable_;
        return interactable;
    });
    return interactable;
}

bool CanvasGroup::blocksRaycastsFor(const SceneObject& object) {
    bool blocks = true;
    forEachGoverningGroup(object, [&](const CanvasGroup& group) {
        blocks = group.blocksRaycasts_;
        return blocks;
    });
    return blocks;
}

}  // namespace engine
