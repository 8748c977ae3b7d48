#pragma once

#include <optional>
#include <vector>

#include "battle/battle_config.hpp"
#include "battle/team_config.hpp"
#include "battle/team_holder.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

// Draws the battle's teams at random from the authored team configurations (menu scene).
class TeamGenerator : public engine::Component {
  public:
    engine::AssetRef<const BattleConfig> battleConfig;
    engine::AssetRef<TeamHolder> teamHolder;
    std::vector<engine::AssetRef<const TeamConfig>> teamConfigs;

    // Replaces the holder's teams with a new draw. When nothing can be drawn the holder is left
    // empty, so no battle starts from it; returns whether teams were drawn.
    bool GenerateAndSet();
    // TeamsCount teams, each configuration used at most once and each character at most once per
    // team; nothing, with one error logged, when the configurations are short.
    std::optional<TeamHolder::TeamList> GetRandomTeams() const;

    static void describe(engine::FieldSetBuilder<TeamGenerator>& type);
};
