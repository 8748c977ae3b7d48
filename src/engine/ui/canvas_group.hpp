#pragma once

#include "engine/core/component.hpp"

namespace engine {

// Settings for a whole branch of the UI: its opacity, whether its controls take input, and
// whether it catches the pointer at all. Groups multiply their alpha down the hierarchy and both
// flags must hold in every group above an element, up to a group that ignores its parents.
// Disabled group components count for nothing.
class CanvasGroup : public Component {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);  // clamped to 0..1
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    // What the groups on the object and above it make of it.
    static float alphaFor(const SceneObject& object);
    static bool interactableFor(const SceneObject& object);
    static bool blocksRaycastsFor(const SceneObject& object);

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
