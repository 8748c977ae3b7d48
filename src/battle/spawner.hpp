#pragma once

#include <vector>

#include "battle/round_counter.hpp"
#include "battle/spawn_area.hpp"
#include "battle/team_controller.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

// Hands team i of the battle and spawn area i to team controller i when the arena is created,
// the areas rotated on odd rounds so the teams change sides. An arena opened straight, with no
// battle drawn before it, draws its own teams through teamGenerator, so it plays without menus.
class Spawner : public engine::Component {
  public:
    std::vector<engine::Ref<TeamController>> teams;
    std::vector<engine::Ref<SpawnArea>> spawns;
    engine::AssetRef<TeamHolder> teamHolder;
    engine::AssetRef<RoundCounter> roundCounter;
    engine::Ref<TeamGenerator> teamGenerator;

    static void describe(engine::FieldSetBuilder<Spawner>& type);

  protected:
    void onCreated() override;

  private:
    void SwapSpawns();
};
