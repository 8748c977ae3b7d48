#pragma once

namespace engine {

// Makes NavMeshSettings and NavMeshAgent authorable in scene and template files.
void registerNavigationTypes();

}  // namespace engine
