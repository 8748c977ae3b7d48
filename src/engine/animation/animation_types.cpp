#include "engine/animation/animation_types.hpp"

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/animation/mesh.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/content/type_registry.hpp"

namespace engine {

void registerAnimationTypes() {
    TypeRegistry& registry = TypeRegistry::global();
    registry.addComponent<Animator>("Animator");
    registry.addComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.addAsset<AnimatorController>("AnimatorController");
    registry.addAsset<AnimationClip>("AnimationClip");
    registry.addAsset<Avatar>("Avatar");
    registry.addAsset<Mesh>("Mesh");
}

}  // namespace engine
