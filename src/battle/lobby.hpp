#pragma once

#include <vector>

#include "combat/character.hpp"
#include "combat/lobby_lookup.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"

// The arena's registry of characters: the authored ones and those the team controllers create.
// Dead characters stay listed; an enemy is any character on another layer.
class Lobby : public engine::Component, public ReviVar::Engines::RizaDed::ILobby {
  public:
    using Character = ReviVar::Engines::RizaDed::Character;

    std::vector<engine::Ref<Character>> characters;

    void AddCharacter(Character& character);
    // Every character on a layer other than `layer`, in registry order.
    std::vector<Character*> GetEnemies(int layer) const;
    // The enemy nearest to the point, the earlier one on a tie; null when there is none.
    Character* GetNearestEnemy(engine::Vector3 characterPos, int layer) const override;

    static void describe(engine::FieldSetBuilder<Lobby>& type);
};
