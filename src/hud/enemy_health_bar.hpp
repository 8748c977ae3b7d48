#pragma once

#include <vector>

#include "combat/character.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "hud/health_view.hpp"

class Lobby;
class TargetChecker;

namespace ReviVar::Engines::RizaDed {

// On the player: while its target checker sees its enemy, the enemy nearest the view direction
// inside the cone of viewAngle degrees either side is shown on the arena's enemy bar, until it
// leaves the cone.
class EnemyHealthBar : public engine::Component {
  public:
    EnemyHealthBar() = default;

    float viewAngle = 10.0f;
    // The player's target checker; the one on this object when not set.
    engine::Ref<TargetChecker> targetChecker;

    Character* FocusedCharacter() const { return focus_.focusedCharacter.get(); }
    bool IsFocused() const { return focus_.isFocused; }

    static void describe(engine::FieldSetBuilder<EnemyHealthBar>& type);

  protected:
    void onStart() override;
    void update() override;

  private:
    // The enemy inside the cone nearest the view direction (the first on ties); null when none.
    Character* NearestInCone() const;
    bool InCone(const Character& character) const;

    struct Focus {
        engine::Ref<EnemyHealthBarView> enemyHealthBarView;
        engine::Ref<Lobby> lobby;
        std::vector<engine::Ref<Character>> characters;
        engine::Ref<Character> focusedCharacter;
        bool isFocused = false;
    };
    Focus focus_;
};

}  // namespace ReviVar::Engines::RizaDed
