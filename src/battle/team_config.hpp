#pragma once

#include <string>
#include <vector>

#include "combat/character_config.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"

// One team as authored: the characters that may be drawn for it.
class TeamConfig {
  public:
    std::vector<engine::AssetRef<const CharacterConfig>> characterConfigs;
    std::string teamId;

    const std::vector<engine::AssetRef<const CharacterConfig>>& Characters() const {
        return characterConfigs;
    }
    const std::string& TeamId() const { return teamId; }

    static void describe(engine::FieldSetBuilder<TeamConfig>& type);
};
