/*
 * Spends mana and refills it with two sequences that follow each other. A paid cost stops both and
 * starts the pause, which ends by starting the refill. The two handles are the only record of the
 * state, so each sequence empties its own when it is done.
 */
#include "combat/mana.hpp"

#include <algorithm>

#include "engine/content/type_registry.hpp"
#include "engine/core/time.hpp"

namespace ReviVar::Engines::RizaDed {

void ManaConfig::describe(engine::FieldSetBuilder<ManaConfig>& type) {
    type.field("maxValue", &ManaConfig::maxValue)
        .field("resetTime", &ManaConfig::resetTime)
        .field("resetSpeed", &ManaConfig::resetSpeed);
}

Mana::Mana(const ManaConfig& config)
    : resetTime_(config.ResetTime()),
      resetSpeed_(config.ResetSpeed()),
      currentValue_(config.Max()),
      maxValue_(config.Max()) {}

void Mana::AddMana(float addingValue) {
    if (!(addingValue > 0.0f)) {
        return;
    }
    currentValue_ = std::min(currentValue_ + addingValue, maxValue_);
    OnValueChanged.raise();
}

void Mana::UseMana(float usingValue) {
    if (!(usingValue > 0.0f)) {
        return;
    }
    currentValue_ = std::max(currentValue_ - usingValue, 0.0f);
    OnValueChanged.raise();
}

void ManaController::describe(engine::FieldSetBuilder<ManaController>& type) {
    type.field("config", &ManaController::config);
}

void ManaController::onCreated() {
    mana_ = std::make_unique<::ReviVar::Engines::RizaDed::Mana>(config ? *config : ManaConfig{});
}

ManaController::ManaState ManaController::State() const {
    if (cooldown_.running()) {
        return ManaState::Waiting;
    }
    return reset_.running() ? ManaState::Refilling : ManaState::Full;
}

bool ManaController::TryUseMana(float used) {
    ::ReviVar::Engines::RizaDed::Mana* mana = Mana();
    // A cost equal to the current mana is paid and leaves 0. A cost of 0 also succeeds and
    // restarts the pause, though the pool raises no event for it.
    if (!mana || used > mana->CurrentValue()) {
        return false;
    }
    mana->UseMana(used);
    reset_.stop();
    cooldown_.stop();
    cooldown_ = startSequence(Cooldown());
    return true;
}

engine::Sequence ManaController::Cooldown() {
    co_await engine::waitSeconds(Mana()->ResetTime());
    // State looks at the pause first, so its handle is emptied before the refill starts.
    cooldown_ = {};
    reset_.stop();
    reset_ = startSequence(Reset());
}

engine::Sequence ManaController::Reset() {
    ::ReviVar::Engines::RizaDed::Mana& mana = *Mana();
    // The exact comparison can end the loop because AddMana clamps to this same maximum: at 99.5
    // of 100, a step of 0.8 gives exactly 100.
    while (mana.CurrentValue() != mana.MaxValue()) {
        mana.AddMana(engine::Time::deltaTime() * mana.ResetSpeed());
        co_await engine::nextFrame();
    }
    reset_ = {};
}

}  // namespace ReviVar::Engines::RizaDed
