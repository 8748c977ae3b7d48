#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
template <class Owner>
class FieldSetBuilder;
}

// The spawn points of one side of the arena.
class SpawnArea : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> spawnPositions;

    const std::vector<engine::Ref<engine::SceneObject>>& Spawns() const { return spawnPositions; }

    static void describe(engine::FieldSetBuilder<SpawnArea>& type);
};
