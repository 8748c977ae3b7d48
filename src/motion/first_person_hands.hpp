#pragma once

#include "battle/battle_controller.hpp"
#include "combat/health.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

// The player's first-person hands are shown only while it fights: they go with its death and
// with the round's end, so that the fallen view and the round's windows show no hands.
class FirstPersonHands : public engine::Component {
  public:
    FirstPersonHands() = default;

    // The hands' model, hidden whole (the spell's aura at the hand with it).
    engine::Ref<engine::SceneObject> hands;

    void Hide();

    static void describe(engine::FieldSetBuilder<FirstPersonHands>& type);

  protected:
    // Listens to its own object's health and to the arena's round controller.
    void onStart() override;
    void onDestroyed() override;

  private:
    engine::Ref<ReviVar::Engines::RizaDed::HealthController> health_;
    engine::Ref<BattleController> battle_;
    engine::Subscription deathToken_ = 0;
    engine::Subscription roundEndToken_ = 0;
};
