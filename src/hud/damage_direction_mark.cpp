#include "hud/damage_direction_mark.hpp"

// Placing: the source's horizontal angle a from the player's facing gives the screen direction
// d = (sin a, cos a); the mark goes where d, scaled up from the middle, meets the parent's rect
// shrunk by the inset on every side, and turns about its normal by -a (a positive turn about z
// runs counter-clockwise on screen).

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/relative_positions_math.hpp"
#include "combat/character.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/ui/rect_transform.hpp"

namespace ReviVar::Engines::RizaDed {

namespace {
// Closer than this (horizontally) a blow has no direction to show.
constexpr float MIN_DISTANCE = 0.01f;
}  // namespace

void DamageDirectionMark::describe(engine::FieldSetBuilder<DamageDirectionMark>& type) {
    describeMarkFields(type);
    type.field("inset", &DamageDirectionMark::inset);
}

void DamageDirectionMark::onStart() {
    AbstractTimedMark::onStart();
    const Player* player = engine::Runtime::current().findObjectOfType<Player>();
    if (!player || watched_.health) {
        return;
    }
    HealthController* health = player->healthController ? player->healthController.get()
                                                        : player->getComponent<HealthController>();
    if (health) {
        watched_.health = health;
        watched_.subscription =
            health->OnDamageTaken.subscribe(this, &DamageDirectionMark::OnPlayerHurt);
    }
}

void DamageDirectionMark::onDestroyed() {
    if (HealthController* health = watched_.health.get()) {
        health->OnDamageTaken.unsubscribe(watched_.subscription);
    }
    watched_ = {};
}

void DamageDirectionMark::OnPlayerHurt(const DamageSource& source) {
    const HealthController* health = watched_.health.get();
    if (!health || source.attacker.get() == &health->object()) {
        return;
    }
    const engine::Vector3 away = source.origin - health->transform().position();
    if (std::hypot(away.x, away.z) < MIN_DISTANCE) {
        return;
    }
    angle_.origin = source.origin;
    Show();
    Place();
}

void DamageDirectionMark::update() {
    AbstractTimedMark::update();
    if (Showing()) {
        Place();
    }
}

void DamageDirectionMark::Place() {
    const HealthController* health = watched_.health.get();
    if (!health) {
        return;
    }
    using ReviVar::Extensions::RelativePositionsMath;
    const engine::Transform& player = health->transform();
    const float a = RelativePositionsMath::GetSignedAngle(
        RelativePositionsMath::NullifyY(player.forward()),
        RelativePositionsMath::NullifyY(angle_.origin - player.position()));
    angle_.degrees = a;
    engine::RectTransform* rect = getComponent<engine::RectTransform>();
    const engine::RectTransform* parent = rect ? rect->parentRect() : nullptr;
    if (!rect || !parent) {
        return;
    }
    const float radians = a * engine::mathf::Deg2Rad;
    const engine::Vector2 direction{std::sin(radians), std::cos(radians)};
    const engine::Vector2 size = parent->size();
    const float halfWidth = std::max(0.0f, size.x * 0.5f - inset);
    const float halfHeight = std::max(0.0f, size.y * 0.5f - inset);
    // How far along the direction the shrunk rect's edge lies.
    float reach = std::numeric_limits<float>::infinity();
    if (std::fabs(direction.x) > 1e-6f) {
        reach = std::min(reach, halfWidth / std::fabs(direction.x));
    }
    if (std::fabs(direction.y) > 1e-6f) {
        reach = std::min(reach, halfHeight / std::fabs(direction.y));
    }
    rect->setAnchoredPosition(direction * reach);
    transform().setLocalRotation(engine::Quaternion::euler({0.0f, 0.0f, -a}));
}

}  // namespace ReviVar::Engines::RizaDed
