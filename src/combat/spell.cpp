/*
 * Carries a pooled projectile from launch to impact, one component steering it and the other
 * launching, porting and exploding it. Both work on the same rigidbody: the launch gives the
 * speed, and steering changes only the direction. Force arms the projectile and Impact disarms it,
 * so contacts outside a flight do nothing. Being disabled drops the caster, so it has to be set
 * again for each flight.
 */
#include "combat/spell.hpp"

// A flight: Aim picks the homing target, Force resets the body and launches it; each frame the
// aim watches the distance and, once near enough, turns the velocity towards the target; the first
// contact with anything but the caster spawns the explosion effect, deals the area damage and
// hands the projectile back.

#include <algorithm>

#include "combat/character.hpp"
#include "combat/explosion.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/physics/collider.hpp"
#include "pooling/pool_manager.hpp"

namespace ReviVar::Engines::RizaDed {

void SpellAutoAim::describe(engine::FieldSetBuilder<SpellAutoAim>& type) {
    type.field("aimOffset", &SpellAutoAim::aimOffset);
}

void SpellAutoAim::onCreated() {
    rigidbody = getComponent<engine::Rigidbody>();
}

// The target is chosen once per flight, from the projectile's own position and layer, so both must
// be set for the launch before this is called.
void SpellAutoAim::Aim(const engine::AssetRef<const SpellConfig>& config) {
    aimCoroutineStarted = false;
    spellConfig = config;
    aimCoroutine = false;
    if (!lobby) {
        // The lobby found is kept for later flights and searched for again only once it is gone.
        // The weak reference needs the liveness of the component behind the interface, hence the
        // cast.
        if (ILobby* found = engine::Runtime::current().findObjectOfType<ILobby>()) {
            auto* owner = dynamic_cast<engine::Component*>(found);
            lobby = owner ? engine::Ref<ILobby>(found, owner->liveness()) : engine::Ref<ILobby>();
        }
    }
    Character* enemy =
        lobby ? lobby->GetNearestEnemy(transform().position(), object().layer()) : nullptr;
    target = enemy ? &enemy->object() : nullptr;
}

void SpellAutoAim::update() {
    const engine::SceneObject* enemy = target.get();
    if (!enemy || !spellConfig) {
        aimCoroutine = false;
        return;
    }
    const engine::Vector3 aimPoint = enemy->transform().position() + aimOffset;
    // Distance decides only the start: with an aimDistance of 5, homing begins at 4.9 but not at
    // 5, and then goes on even if the target moves out of range.
    if (!aimCoroutineStarted && engine::Vector3::distance(transform().position(), aimPoint) <
                                    spellConfig->Data()->aimDistance) {
        aimCoroutine = true;
    }
    if (aimCoroutine) {
        HomingStep(aimPoint);
    }
}

void SpellAutoAim::HomingStep(engine::Vector3 aimPoint) {
    aimCoroutineStarted = true;
    engine::Rigidbody* body = rigidbody.get();
    const engine::Vector3 toAim = aimPoint - transform().position();
    // This near, the direction to the target means little, so the velocity is left alone. Clearing
    // both flags lets the distance test start homing again on the next frame.
    if (!body || toAim.magnitude() <= MIN_DIST) {
        aimCoroutine = false;
        aimCoroutineStarted = false;
        return;
    }
    const engine::Vector3 velocity = body->velocity();
    // The share of the turn made this frame: 0.02 s at an aimSpeed of 1 gives 0.02. The cap at 1
    // keeps a long frame from overshooting the target's direction.
    const float turn =
        std::clamp(engine::Time::deltaTime() * spellConfig->Data()->aimSpeed, 0.0f, 1.0f);
    // The heading has length 1 but toAim keeps its full length, so a far target pulls harder: at a
    // turn of 0.02 and 5 units away, the weights are 0.98 to 0.1.
    const engine::Vector3 d = engine::Vector3::lerp(velocity.normalized(), toAim, turn);
    body->setVelocity(d.normalized() * velocity.magnitude());
}

void Spell::describe(engine::FieldSetBuilder<Spell>& type) {
    (void)type;
}

void Spell::onCreated() {
    rigidbody = getComponent<engine::Rigidbody>();
    spellAutoAim = getComponent<SpellAutoAim>();
}

void Spell::SetAutoAimSettings(const engine::AssetRef<const SpellConfig>& config) {
    if (SpellAutoAim* aim = spellAutoAim.get()) {
        aim->Aim(config);
    }
}

void Spell::SetCaster(engine::SceneObject* caster) {
    caster_ = caster;
    if (engine::Rigidbody* body = rigidbody.get()) {
        body->ignoreCollisionsWith(caster ? caster->getComponent<engine::Rigidbody>() : nullptr);
    }
}

void Spell::Force(const engine::AssetRef<const SpellConfig>& initedConfig, engine::Vector3 target) {
    spellConfig = initedConfig;
    engine::Rigidbody* body = rigidbody.get();
    // Returns before arming, so a projectile that was not flying still ignores contacts.
    if (!body || !initedConfig) {
        return;
    }
    const SpellData& data = *initedConfig->Data();
    flying_ = true;
    // Whatever the last flight left behind goes.
    body->setVelocity(engine::Vector3::zero());
    body->setAngularVelocity(engine::Vector3::zero());
    transform().setRotation(engine::Quaternion::identity());
    body->setUseGravity(data.useGravity);
    // Normalized, so a target 3 or 30 units away gets the same push.
    body->addForce((target - transform().position()).normalized() * data.force,
                   engine::ForceMode::Force);
    // The lift is fixed while the push varies by spell: a force of 300 at a level target leaves at
    // 45 degrees, a weaker one more steeply.
    if (data.useGravity) {
        body->addForce(engine::Vector3::up() * ARCH_ROFCE, engine::ForceMode::Force);
    }
}

void Spell::Teleport(const engine::Transform& portPosition, engine::Vector3 offset) {
    transform().setPosition(portPosition.position() + offset);
    transform().setLocalRotation(portPosition.localRotation());
    if (engine::Rigidbody* body = rigidbody.get()) {
        // Turning the velocity by the exit's world rotation keeps the speed. The offset above is
        // added as it is, without that turn.
        body->setVelocity(portPosition.rotation() * body->velocity());
    }
}

void Spell::onCollisionEnter(const engine::Collision& collision) {
    // A caster without a body of its own is not passed through, but it is not blown up either.
    const engine::SceneObject* caster = caster_.get();
    const engine::SceneObject& touched = collision.collider().object();
    if (caster && (&touched == caster || touched.isDescendantOf(*caster))) {
        return;
    }
    Impact();
}

void Spell::Impact() {
    // One flight can touch several colliders. Clearing the flag before anything else makes later
    // contacts return here, so damage and the return to the pool happen once.
    if (!flying_ || !spellConfig) {
        return;
    }
    flying_ = false;
    const SpellConfig& config = *spellConfig;
    const engine::Vector3 at = transform().position();
    const SpellView* view = config.View();
    if (view && view->explosionEffect) {
        const ManagerPooling::PoolObject& effect = *view->explosionEffect;
        if (engine::SceneObject* shown =
                ManagerPooling::PoolManager::SpawnObject(effect.poolingObject, effect.idGroup)) {
            shown->transform().setPositionAndRotation(at, engine::Quaternion::identity());
        }
    }
    // Read before the projectile is handed back, since disabling it clears caster_. If the caster
    // is gone, the blast itself becomes the origin.
    engine::SceneObject* caster = caster_.get();
    Explosion::DealDamage(
        at, config.Data()->explosionRaduis, config.Data()->baseDamage,
        DamageSource{caster ? caster->transform().position() : at, caster, config.Id()});

    if (engine::Rigidbody* body = rigidbody.get()) {
        body->setVelocity(engine::Vector3::zero());
    }
    transform().setRotation(engine::Quaternion::identity());
    // The projectile goes back under its own entry's group. Without such an entry it is only
    // switched off.
    if (view && view->spell) {
        ManagerPooling::PoolManager::BackToPool(object(), view->spell->idGroup);
    } else {
        object().setActive(false);
    }
}

}  // namespace ReviVar::Engines::RizaDed
