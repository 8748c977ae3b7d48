#pragma once

namespace engine {

// Makes the animation components (Animator, SkinnedMeshRenderer) and assets (AnimatorController,
// AnimationClip, Avatar, Mesh) known to content files. Call once at start-up, before loading.
void registerAnimationTypes();

}  // namespace engine
