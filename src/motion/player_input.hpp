#pragma once

#include "combat/character_attack_controller.hpp"
#include "combat/spell_selector.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"
#include "motion/character_input_controller.hpp"

namespace ReviVar::Engines::RizaDed {

// Which taps are attacks: those in the middle of the screen, strictly inside 30 % to 80 % of
// its width and of its height from the bottom left.
class TouchDisabler {
  public:
    static inline float heightMin = 0.3f;
    static inline float heightMax = 0.8f;
    static inline float widthMin = 0.3f;
    static inline float widthMax = 0.8f;

    // The screen point as a viewport point, or (0, 0) outside the region.
    static engine::Vector2 Touch(engine::Vector2 inputVector);
};

// A viewport point of the main camera to the world point the player aims at.
class MouseCalculate {
  public:
    static constexpr float MAX_DISTANCE = 1000.0f;

    // The first solid thing the ray meets (triggers are volumes, not targets), or MAX_DISTANCE
    // along the ray; the origin when there is no main camera.
    static engine::Vector3 GetTarget(engine::Vector2 input);
};

// Whether the screen point is over one of the interface's own controls (an on-screen stick or
// button, a UI button), whose presses are no attack.
bool IsInterfaceControlAt(engine::Vector2 screenPoint);

// The player's attack input to a cast at the point aimed at.
class PlayerAttackInput : public engine::Component {
  public:
    static constexpr float FOV = 60.0f;

    PlayerAttackInput() = default;

    engine::Ref<CharacterInputController> characterInputController;
    engine::Ref<CharacterAttackController> characterAttackController;
    // Added to every attack point.
    engine::Vector2 animationOffset;

    // (0, 0) is no attack.
    void Cast(engine::Vector2 target);

    static void describe(engine::FieldSetBuilder<PlayerAttackInput>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    engine::Subscription token_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
};

// The player's spells, cycled by the next- and previous-spell inputs and picked by place by the
// number keys.
class PlayerSpellSelector : public SpellSelector {
  public:
    PlayerSpellSelector() = default;

    engine::Ref<CharacterInputController> characterInputController;

    static void describe(engine::FieldSetBuilder<PlayerSpellSelector>& type);

  protected:
    void SetUp() override;
    void onDestroyed() override;

  private:
    engine::Subscription token_ = 0;
    engine::Subscription previousToken_ = 0;
    engine::Subscription placeToken_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
};

}  // namespace ReviVar::Engines::RizaDed
