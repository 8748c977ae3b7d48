/*
 * Registers the animator component and the controller, clip and avatar assets in the global type
 * registry, each under the type name given to it here as a string.
 */
#include "engine/animation/animation_types.hpp"

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/content/type_registry.hpp"

namespace engine {

void registerAnimationTypes() {
    TypeRegistry& registry = TypeRegistry::global();
    registry.addComponent<Animator>("Animator");
    registry.addAsset<AnimatorController>("AnimatorController");
    registry.addAsset<AnimationClip>("AnimationClip");
    registry.addAsset<Avatar>("Avatar");
}

}  // namespace engine
