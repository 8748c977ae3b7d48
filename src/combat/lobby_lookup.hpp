#pragma once

#include "engine/math/vector.hpp"

namespace ReviVar::Engines::RizaDed {

class Character;

// What a projectile asks of the arena's registry of characters (the battle's Lobby): the enemy
// of a layer nearest to a point, or null when there is none.
class ILobby {
  public:
    virtual ~ILobby() = default;
    virtual Character* GetNearestEnemy(engine::Vector3 characterPos, int layer) const = 0;
};

}  // namespace ReviVar::Engines::RizaDed
