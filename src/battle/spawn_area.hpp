#pragma once

#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

// The spawn points of one side of the arena.
class SpawnArea : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> spawnPositions;

    const std::vector<engine::Ref<engine::SceneObject>>& Spawns() const { return spawnPositions; }

    static void describe(engine::FieldSetBuilder<SpawnArea>& type);
};
