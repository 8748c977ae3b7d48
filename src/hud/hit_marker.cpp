/*
 * Shows a timed mark when one of the player's enemies reports damage whose attacker is the
 * player's object. The start phase subscribes to each enemy's health controller and stores the
 * pairs in watched_, which the handler reads and destruction uses to unsubscribe.
 */
#include "hud/hit_marker.hpp"

#include "battle/lobby.hpp"
#include "combat/character.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

void HitMarker::describe(engine::FieldSetBuilder<HitMarker>& type) {
    describeMarkFields(type);
}

void HitMarker::onStart() {
    AbstractTimedMark::onStart();
    engine::Runtime& runtime = engine::Runtime::current();
    const Player* player = runtime.findObjectOfType<Player>();
    const Lobby* lobby = runtime.findObjectOfType<Lobby>();
    // A filled list means the subscriptions already exist, so a repeated start must not add them
    // twice.
    if (!player || !lobby || !watched_.enemies.empty()) {
        return;
    }
    watched_.player = &player->object();
    for (Character* enemy : lobby->GetEnemies(player->object().layer())) {
        HealthController* health = enemy->healthController
                                       ? enemy->healthController.get()
                                       : enemy->getComponent<HealthController>();
        if (health) {
            watched_.enemies.emplace_back(
                health, health->OnDamageTaken.subscribe(this, &HitMarker::OnEnemyHurt));
        }
    }
}

void HitMarker::onDestroyed() {
    // A controller that is already gone resolves to null and is skipped.
    for (const auto& [health, subscription] : watched_.enemies) {
        if (HealthController* watched = health.get()) {
            watched->OnDamageTaken.unsubscribe(subscription);
        }
    }
    watched_ = {};
}

void HitMarker::OnEnemyHurt(const DamageSource& source) {
    const engine::SceneObject* attacker = source.attacker.get();
    // The null test comes first: with the player's object gone too, two nulls would compare equal
    // and show the mark.
    if (attacker && attacker == watched_.player.get()) {
        Show();
    }
}

}  // namespace ReviVar::Engines::RizaDed
