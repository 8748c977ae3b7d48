#include "hud/enemy_health_bar.hpp"

// Each frame, while the target checker sees its enemy:
// - unfocused: among the enemies inside the cone (relative angle at most viewAngle either side of
//   the view direction) take the one with the smallest deviation, the first on ties, and show its
//   health on the bar; with none inside, nothing is focused;
// - focused: once the focused enemy leaves the cone, hide the bar and unfocus.
// Without sight the focus is dropped and the bar keeps what it shows. Angles are horizontal.

#include <cmath>

#include "ai/relative_positions_math.hpp"
#include "ai/target_checker.hpp"
#include "battle/lobby.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

namespace {
// How far off the view direction, either side, in degrees from 0 to 180.
float Deviation(const engine::Transform& me, const engine::Transform& target) {
    const float angle = ReviVar::Extensions::RelativePositionsMath::GetAngleInDegrees(me, target);
    return angle > 180.0f ? 360.0f - angle : angle;
}
}  // namespace

void EnemyHealthBar::describe(engine::FieldSetBuilder<EnemyHealthBar>& type) {
    type.field("viewAngle", &EnemyHealthBar::viewAngle)
        .field("targetChecker", &EnemyHealthBar::targetChecker);
}

void EnemyHealthBar::onStart() {
    if (!targetChecker) {
        targetChecker = getComponent<TargetChecker>();
    }
    engine::Runtime& runtime = engine::Runtime::current();
    focus_.lobby = runtime.findObjectOfType<Lobby>();
    focus_.enemyHealthBarView = runtime.findObjectOfType<EnemyHealthBarView>(true);
    focus_.characters.clear();
    if (const Lobby* lobby = focus_.lobby.get()) {
        for (Character* enemy : lobby->GetEnemies(object().layer())) {
            focus_.characters.emplace_back(enemy);
        }
    }
}

bool EnemyHealthBar::InCone(const Character& character) const {
    return Deviation(transform(), character.transform()) <= viewAngle;
}

Character* EnemyHealthBar::NearestInCone() const {
    Character* nearest = nullptr;
    float smallest = 0.0f;
    for (const engine::Ref<Character>& ref : focus_.characters) {
        Character* enemy = ref.get();
        if (!enemy) {
            continue;
        }
        const float deviation = Deviation(transform(), enemy->transform());
        if (deviation <= viewAngle && (!nearest || deviation < smallest)) {
            nearest = enemy;
            smallest = deviation;
        }
    }
    return nearest;
}

void EnemyHealthBar::update() {
    const TargetChecker* checker = targetChecker.get();
    EnemyHealthBarView* view = focus_.enemyHealthBarView.get();
    if (!checker || !view || !focus_.lobby) {
        return;
    }
    if (!checker->IsVisible()) {
        focus_.isFocused = false;
        return;
    }
    if (!focus_.isFocused) {
        Character* nearest = NearestInCone();
        ::ReviVar::Engines::RizaDed::Health* health = nearest ? nearest->Health() : nullptr;
        if (health) {
            focus_.focusedCharacter = nearest;
            view->SubscribeAndViewHealth(*health);
            focus_.isFocused = true;
        }
        return;
    }
    Character* focused = focus_.focusedCharacter.get();
    if (focused && InCone(*focused)) {
        return;
    }
    if (::ReviVar::Engines::RizaDed::Health* health = focused ? focused->Health() : nullptr) {
        view->UnsubscribeAndDisableView(*health);
    } else if (::ReviVar::Engines::RizaDed::Health* shown = view->health()) {
        view->UnsubscribeAndDisableView(*shown);
    }
    focus_.focusedCharacter.reset();
    focus_.isFocused = false;
}

}  // namespace ReviVar::Engines::RizaDed
