/*
 * Checks skill settings and copies a chosen level onto the bot's other components. At start the
 * level comes from the battle settings, or from default ones when there is no battle; Apply then
 * sets the attack, hiding, strafing, agent speed and leg animation. A component the bot lacks is
 * skipped, and the level still counts as applied.
 */
#include "ai/bot_skill.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "ai/bot_attack_controller.hpp"
#include "battle/battle_controller.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "motion/third_person_character.hpp"

engine::Result<void> BotSkillConfig::validate() const {
    // NaN fails every comparison, so the range tests alone would let it through; the finite test
    // is what stops it.
    if (!std::isfinite(fov) || fov < 0.0f || fov > 180.0f) {
        return engine::Error{"\"fov\" must lie in 0..180 degrees"};
    }
    if (!std::isfinite(aimSpread) || aimSpread < 0.0f ||
        aimSpread > ReviVar::Engines::RizaDed::BotAttackController::MAX_AIM_SPREAD) {
        return engine::Error{"\"aimSpread\" must lie in 0..45 degrees"};
    }
    if (!std::isfinite(lowHP) || lowHP < 0.0f) {
        return engine::Error{"\"lowHP\" must be 0 or more"};
    }
    if (!std::isfinite(agentSpeed) || agentSpeed <= 0.0f || agentSpeed > 20.0f) {
        return engine::Error{"\"agentSpeed\" must lie above 0 and at most 20 m/s"};
    }
    // The strafe times are checked by the strafe configuration's own rules, so the two cannot
    // drift apart; the prefix tells which part failed.
    StrafeConfig strafe;
    strafe.minTime = strafeMinTime;
    strafe.maxTime = strafeMaxTime;
    if (auto checked = strafe.validate(); !checked) {
        return engine::Error{"strafe " + checked.error()};
    }
    return {};
}

void BotSkillConfig::describe(engine::FieldSetBuilder<BotSkillConfig>& type) {
    type.field("fov", &BotSkillConfig::fov)
        .field("aimSpread", &BotSkillConfig::aimSpread)
        .field("lowHP", &BotSkillConfig::lowHP)
        .field("strafeMinTime", &BotSkillConfig::strafeMinTime)
        .field("strafeMaxTime", &BotSkillConfig::strafeMaxTime)
        .field("agentSpeed", &BotSkillConfig::agentSpeed);
}

void BotSkill::describe(engine::FieldSetBuilder<BotSkill>& type) {
    type.field("levels", &BotSkill::levels);
}

// In the start phase, when the arena's round controller and its settings are there: the
// player's chosen level, else the settings' own.
void BotSkill::onStart() {
    const BattleController* battle =
        engine::Runtime::current().findObjectOfType<BattleController>();
    // Must outlive the reference below, which may be bound to it.
    const BattleConfig defaults;
    const BattleConfig& settings =
        battle && battle->battleConfig ? *battle->battleConfig : defaults;
    Apply(settings.ChosenBotSkill());
}

bool BotSkill::Apply(int level) {
    // Refuses an index outside the list as well as an empty slot, before anything changes, so the
    // bot keeps its earlier values and level. With three levels, 0 to 2 pass.
    if (level < 0 || level >= static_cast<int>(levels.size()) ||
        !levels[static_cast<std::size_t>(level)]) {
        engine::Log::error("bot \"" + object().name() + "\" has no skill level " +
                           std::to_string(level));
        return false;
    }
    const BotSkillConfig& skill = *levels[static_cast<std::size_t>(level)];
    if (auto* attack = getComponent<ReviVar::Engines::RizaDed::BotAttackController>()) {
        attack->fov = skill.fov;
        attack->aimSpread = skill.aimSpread;
    }
    if (auto* hide = getComponent<HideMover>()) {
        hide->lowHP = skill.lowHP;
    }
    if (auto* strafe = getComponent<StrafeMover>()) {
        // A fresh configuration is made for this bot rather than writing to the one it had, which
        // other holders may share. It carries the skill level's path.
        auto timing = std::make_shared<StrafeConfig>();
        timing->minTime = skill.strafeMinTime;
        timing->maxTime = skill.strafeMaxTime;
        strafe->config = {levels[static_cast<std::size_t>(level)].path(), timing};
    }
    if (auto* agent = getComponent<engine::NavMeshAgent>()) {
        agent->setSpeed(skill.agentSpeed);
    }
    if (auto* legs = getComponent<ReviVar::Engines::RizaDed::ThirdPersonCharacter>()) {
        // Scales the leg animation with the ground speed: at 1.9 m/s the multiplier is 1.9 / 3.8 =
        // 0.5.
        legs->m_AnimSpeedMultiplier = skill.agentSpeed / RUN_CLIP_SPEED;
    }
    // Stored one higher so that the initial 0 reads back from Level as -1.
    applied_ = level + 1;
    return true;
}
