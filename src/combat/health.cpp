/*
 * Keeps a character's health between 0 and its maximum and tells listeners about each accepted
 * change. The component builds its pool on creation, and the pool alone decides whether a blow
 * counts. Its answer settles whether the component then announces where the blow came from.
 */
#include "combat/health.hpp"

#include <algorithm>

#include "engine/content/type_registry.hpp"

namespace ReviVar::Engines::RizaDed {

void HealthConfig::describe(engine::FieldSetBuilder<HealthConfig>& type) {
    type.field("maxHealth", &HealthConfig::maxHealth);
}

Health::Health(const HealthConfig& config)
    : max_(config.MaxHealth()), current_(config.MaxHealth()) {}

bool Health::TryApplyDamage(float damage) {
    if (!(damage > 0.0f)) {
        return false;
    }
    if (current_ <= 0.0f) {
        return false;
    }
    // An exact kill and an overkill share one path: at 30 health, blows of 30 and 50 both end at
    // 0, while a blow of 20 leaves 10.
    if (current_ - damage > 0.0f) {
        current_ -= damage;
    } else {
        // Zeroed before the event, so a listener that deals damage again from OnZeroHealth is
        // refused above.
        current_ = 0.0f;
        OnZeroHealth.raise();
    }
    OnTakeDamage.raise();
    return true;
}

bool Health::TryApplyHeal(float heal) {
    if (!(heal > 0.0f)) {
        return false;
    }
    current_ = std::min(current_ + heal, max_);
    OnTakeHeal.raise();
    return true;
}

void HealthController::describe(engine::FieldSetBuilder<HealthController>& type) {
    type.field("healthConfig", &HealthController::healthConfig);
}

void HealthController::onCreated() {
    // Without a configuration the character gets a fresh one's values rather than no health.
    health_ = std::make_unique<::ReviVar::Engines::RizaDed::Health>(healthConfig ? *healthConfig
                                                                                 : HealthConfig{});
}

void HealthController::TakeDamage(float damage) {
    if (::ReviVar::Engines::RizaDed::Health* health = Health()) {
        health->TryApplyDamage(damage);
    }
}

void HealthController::TakeDamageFrom(float damage, const DamageSource& source) {
    ::ReviVar::Engines::RizaDed::Health* health = Health();
    if (health && health->TryApplyDamage(damage)) {
        OnDamageTaken.raise(source);
    }
}

}  // namespace ReviVar::Engines::RizaDed
