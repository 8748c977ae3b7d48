#pragma once

namespace engine {

// Makes rigid bodies and colliders authorable in scene and template files.
void registerPhysicsTypes();

}  // namespace engine
