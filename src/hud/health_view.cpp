#include "hud/health_view.hpp"

// A view keeps one subscription, to the OnTakeDamage of the health it follows: following another
// health drops it first, so a bar never answers to two healths, and the view's destruction drops
// it so no listener outlives the view. Each notification redraws the fill from the health.

#include "combat/character.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

::ReviVar::Engines::RizaDed::Health* FindPlayerHealth() {
    const Player* player = engine::Runtime::current().findObjectOfType<Player>();
    if (!player) {
        return nullptr;
    }
    // Before the player's own start phase its reference may still be unset.
    const HealthController* controller = player->healthController
                                             ? player->healthController.get()
                                             : player->getComponent<HealthController>();
    return controller ? controller->Health() : nullptr;
}

template <class C>
void HealthView::describeHealthViewFields(engine::FieldSetBuilder<C>& type) {
    engine::Ref<engine::Image> C::*fill = &HealthView::healthFill;
    type.field("healthFill", fill);
}

void HealthView::SubscribeAndViewHealth(::ReviVar::Engines::RizaDed::Health& health) {
    if (followed_.health.get() != &health) {
        Drop();
        followed_.health = &health;
        followed_.subscription = health.OnTakeDamage.subscribe([this] { View(); });
    }
    View();
}

void HealthView::UnsubscribeAndDisableView(::ReviVar::Engines::RizaDed::Health& health) {
    if (followed_.health.get() == &health) {
        Drop();
    }
}

void HealthView::Drop() {
    if (::ReviVar::Engines::RizaDed::Health* followed = followed_.health.get()) {
        followed->OnTakeDamage.unsubscribe(followed_.subscription);
    }
    followed_ = {};
}

void HealthView::View() {
    const ::ReviVar::Engines::RizaDed::Health* followed = followed_.health.get();
    engine::Image* fill = healthFill.get();
    if (!followed || !fill) {
        return;
    }
    fill->setFillAmount(followed->Max() > 0.0f ? followed->Current() / followed->Max() : 0.0f);
}

void HealthView::onDestroyed() {
    Drop();
}

void HealthPlayerView::describe(engine::FieldSetBuilder<HealthPlayerView>& type) {
    describeHealthViewFields(type);
}

void HealthPlayerView::onStart() {
    if (::ReviVar::Engines::RizaDed::Health* followed = FindPlayerHealth()) {
        SubscribeAndViewHealth(*followed);
    }
}

void EnemyHealthBarView::describe(engine::FieldSetBuilder<EnemyHealthBarView>& type) {
    describeHealthViewFields(type);
}

void EnemyHealthBarView::SubscribeAndViewHealth(::ReviVar::Engines::RizaDed::Health& health) {
    HealthView::SubscribeAndViewHealth(health);
    object().setActive(true);
}

void EnemyHealthBarView::UnsubscribeAndDisableView(::ReviVar::Engines::RizaDed::Health& health) {
    HealthView::UnsubscribeAndDisableView(health);
    object().setActive(false);
}

}  // namespace ReviVar::Engines::RizaDed
