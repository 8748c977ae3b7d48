#pragma once

#include "engine/animation/state_behaviour.hpp"
#include "engine/core/component.hpp"

namespace ReviVar::Engines::RizaDed {

// Casts the character's spells. Only the place a character refers to is here so far; casting
// comes with the attacks.
class CharacterAttackController : public engine::Component {
  public:
    CharacterAttackController() = default;
    CharacterAttackController(const CharacterAttackController&) = default;
};

// The release-point watcher of the characters' cast states, as their animator controllers name
// it. It watches nothing yet; the release comes with the attacks.
class Attack : public engine::StateBehaviour {
  public:
    Attack() = default;
    Attack(const Attack&) = default;
};

}  // namespace ReviVar::Engines::RizaDed
