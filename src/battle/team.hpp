#pragma once

#include <string>
#include <utility>
#include <vector>

#include "combat/character_config.hpp"
#include "engine/content/asset_ref.hpp"

// A team drawn for a battle: its characters, and its wins and defeat across the rounds.
class Team {
  public:
    using CharacterList = std::vector<engine::AssetRef<const CharacterConfig>>;

    explicit Team(std::string id) : id_(std::move(id)) {}

    const std::string& Id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }
    const CharacterList& Characters() const { return characters_; }
    void SetCharacters(CharacterList characters) { characters_ = std::move(characters); }
    int CountWins() const { return countWins_; }
    void SetCountWins(int wins) { countWins_ = wins; }
    bool IsDefeated() const { return isDefeated_; }
    void SetIsDefeated(bool defeated) { isDefeated_ = defeated; }

    // Clears the defeat, keeps the wins: between the rounds of one battle.
    void Reset() { isDefeated_ = false; }
    void FullReset() {
        isDefeated_ = false;
        countWins_ = 0;
    }
    void Win() { ++countWins_; }
    void Defeat() { isDefeated_ = true; }
    void AddCharacter(engine::AssetRef<const CharacterConfig> config) {
        characters_.push_back(std::move(config));
    }

  private:
    std::string id_;
    CharacterList characters_;
    int countWins_ = 0;
    bool isDefeated_ = false;
};
