#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/character.hpp"
#include "combat/target.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/physics.hpp"

class Lobby;

// Picks the bot's enemy when the arena starts (the nearest one) and keeps it while it lives; every
// CHECK_TIME seconds decides whether it can be seen: it can unless an object on the "Default"
// layer lies on the ray from the bot's eyes and is nearer than the enemy. The check after the
// enemy has died (or left the arena) picks the nearest living one by the same rule. A bot without
// a living enemy sees none.
class TargetChecker : public engine::Component {
  public:
    using Character = ReviVar::Engines::RizaDed::Character;

    static constexpr float CHECK_TIME = 0.5f;
    static constexpr const char* LAYER_MASK = "Default";

    float rayCastDistance = 100.0f;
    engine::Vector3 characterOffset{0.0f, 1.0f, 0.0f};

    // The aiming target at the chosen enemy; null until the first check, and without an enemy.
    const std::shared_ptr<const ReviVar::Engines::RizaDed::Target>& Target() const {
        return target_;
    }
    bool IsVisible() const { return isVisible_; }
    // The chosen enemy's object; null without one or once it has been destroyed.
    engine::SceneObject* TargetEnemy() const {
        Character* enemy = targetCharacter_.get();
        return enemy ? &enemy->object() : nullptr;
    }
    const std::vector<engine::Ref<Character>>& Enemies() const { return enemies_; }
    std::uint32_t Mask() const { return mask_; }

    // One visibility check now (the sequence runs one every CHECK_TIME seconds).
    void CheckVisibility();

    static void describe(engine::FieldSetBuilder<TargetChecker>& type);

  protected:
    void onStart() override;
    // A disabled checker (a dead bot's) checks nothing until it is enabled again.
    void onEnabled() override;
    void onDisabled() override;

  private:
    void ChooseTarget();
    // The nearest living enemy (the first of equally near ones), or none.
    void ChooseNearestLiving();
    engine::Sequence CheckSequence();

    std::uint32_t mask_ = 0;
    std::vector<engine::Ref<Character>> enemies_;
    engine::Ref<Lobby> lobby_;
    engine::Ref<Character> targetCharacter_;
    engine::SequenceHandle checkCoroutine;
    bool checkStarted_ = false;
    std::shared_ptr<const ReviVar::Engines::RizaDed::Target> target_;
    bool isVisible_ = false;
};
