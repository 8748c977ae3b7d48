#include "hud/aura_view.hpp"

// A selection returns the aura shown to the pool of the spell it belongs to, then takes one from
// the pool of the selected spell's idle particle and parents it at the aura view, so it follows
// the hand. A selected spell without an aura, or a view without its partners, changes nothing.

#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"
#include "pooling/pool_manager.hpp"

namespace ReviVar::Engines::RizaDed {

void AuraView::describe(engine::FieldSetBuilder<AuraView>& type) {
    (void)type;
}

void AuraView::ViewAura(const ::ReviVar::Engines::RizaDed::SpellView& spellView,
                        engine::SceneObject& auraObject) {
    shown_.spellView = &spellView;
    shown_.auraObject = &auraObject;
    auraObject.setActive(true);
    // Placed in the view's own frame: the view's scale sizes an aura made for the whole body
    // to the hand.
    auraObject.setParent(&object(), false);
    auraObject.transform().setLocalPosition(engine::Vector3{});
    auraObject.transform().setLocalRotation(engine::Quaternion::identity());
}

void SpellSelectedView::describe(engine::FieldSetBuilder<SpellSelectedView>& type) {
    type.field("spellSelector", &SpellSelectedView::spellSelector)
        .field("auraView", &SpellSelectedView::auraView);
}

void SpellSelectedView::onCreated() {
    if (SpellSelector* selector = spellSelector.get()) {
        subscribed_.selector = selector;
        subscribed_.subscription =
            selector->OnSpellSelected.subscribe(this, &SpellSelectedView::ViewSelected);
    }
}

void SpellSelectedView::onDestroyed() {
    if (SpellSelector* selector = subscribed_.selector.get()) {
        selector->OnSpellSelected.unsubscribe(subscribed_.subscription);
    }
    subscribed_ = {};
}

void SpellSelectedView::ViewSelected(const ::ReviVar::Engines::RizaDed::SpellView* spellView) {
    AuraView* view = auraView.get();
    if (!view || !spellView || !spellView->idleParticle ||
        !spellView->idleParticle->poolingObject) {
        return;
    }
    if (engine::SceneObject* shown = view->AuraObject()) {
        const ::ReviVar::Engines::RizaDed::SpellView* owner = view->SpellView();
        if (owner && owner->idleParticle) {
            ManagerPooling::PoolManager::BackToPool(*shown, owner->idleParticle->idGroup);
        }
    }
    const ManagerPooling::PoolObject& pooled = *spellView->idleParticle;
    if (engine::SceneObject* aura =
            ManagerPooling::PoolManager::SpawnObject(pooled.poolingObject, pooled.idGroup)) {
        view->ViewAura(*spellView, *aura);
    }
}

}  // namespace ReviVar::Engines::RizaDed
