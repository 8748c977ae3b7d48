#pragma once

#include <vector>

#include "ai/movers.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/result.hpp"

// How well a bot fights: its firing cone, how wide its casts go, when it runs to hide, how long
// it pauses between strafe points and how fast it runs. Sight is no part of it: a shorter ray
// would see through more walls, not fewer.
class BotSkillConfig {
  public:
    float fov = 30.0f;
    // Half-angle in degrees of the cone each cast is drawn from (BotAttackController::aimSpread).
    float aimSpread = 0.0f;
    float lowHP = 40.0f;
    float strafeMinTime = 1.0f;
    float strafeMaxTime = 3.0f;
    float agentSpeed = 3.8f;

    engine::Result<void> validate() const;

    static void describe(engine::FieldSetBuilder<BotSkillConfig>& type);
};

// A bot template's three skill levels; the arena's battle settings choose one when the bot starts.
class BotSkill : public engine::Component {
  public:
    // The run clip's speed: slower bots slow their legs with it, so their feet do not slide.
    static constexpr float RUN_CLIP_SPEED = 3.8f;

    std::vector<engine::AssetRef<const BotSkillConfig>> levels;

    // Applies a level to the bot's attack, movers, agent and legs; false when it has none.
    bool Apply(int level);
    // The level applied, or -1 before any.
    int Level() const { return applied_ - 1; }

    static void describe(engine::FieldSetBuilder<BotSkill>& type);

  protected:
    void onStart() override;

  private:
    int applied_ = 0;  // the level plus one
};
