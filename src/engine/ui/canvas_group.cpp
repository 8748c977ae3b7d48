/*
 * Folds the groups on an object and its ancestors into one opacity and two yes-or-no answers. The
 * three static queries share one upward walk and differ in the visitor they pass, which says
 * whether to go on. Nothing is cached, so a changed group shows in the next query.
 */
#include "engine/ui/canvas_group.hpp"

#include "engine/core/component_cast.hpp"
#include "engine/math/mathf.hpp"

namespace engine {

namespace {
// Visits the enabled groups that govern the object, nearest first; stops when visit returns false.
// Walks the components in place: selectables ask every frame, and a list would allocate.
template <class Visit>
void forEachGoverningGroup(const SceneObject& object, Visit visit) {
    for (const SceneObject* at = &object; at; at = at->parent()) {
        bool stop = false;
        for (std::size_t i = 0; i < at->componentCount(); ++i) {
            const CanvasGroup* group = componentCast<CanvasGroup>(&at->component(i));
            if (!group || group->destroyed() || !group->enabled()) {
                continue;
            }
            if (!visit(*group)) {
                return;
            }
            // Only noted here, so other groups on the same object still count before the walk
            // ends.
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
        // Two nested groups at 0.5 give 1 * 0.5 * 0.5 = 0.25.
        alpha *= group.alpha_;
        return true;
    });
    return alpha;
}

bool CanvasGroup::interactableFor(const SceneObject& object) {
    bool interactable = true;
    forEachGoverningGroup(object, [&](const CanvasGroup& group) {
        // Overwriting is enough: the walk ends at the first false, so a later true can't replace
        // it.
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
