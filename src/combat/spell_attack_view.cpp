#include "combat/spell_attack_view.hpp"

// A flash is taken from the pool of the spell's cast effect, placed and parented at the view's
// position with its rotation, and handed back to the same pool once its time is up, unless
// something else (its own returner) has taken it back already.

#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "pooling/pool_manager.hpp"

namespace ReviVar::Engines::RizaDed {

void SpellAttackView::describe(engine::FieldSetBuilder<SpellAttackView>& type) {
    type.field("viewPosition", &SpellAttackView::viewPosition);
}

void SpellAttackView::ViewAttack(const SpellView& spellView) {
    const engine::AssetRef<const ManagerPooling::PoolObject>& pooled = spellView.spellCastEffect;
    if (!pooled) {
        return;
    }
    engine::SceneObject* flash =
        ManagerPooling::PoolManager::SpawnObject(pooled->poolingObject, pooled->idGroup);
    if (!flash) {
        return;
    }
    engine::SceneObject& at = viewPosition ? *viewPosition : object();
    flash->setActive(true);
    flash->transform().setPosition(at.transform().position());
    flash->setParent(&at, true);
    flash->transform().setRotation(at.transform().rotation());
    shown_.push_back({flash, pooled, engine::Time::time() + BACK_PULL_TIME});
}

void SpellAttackView::update() {
    const double now = engine::Time::time();
    std::vector<Shown>& shown = shown_;
    for (std::size_t i = 0; i < shown.size();) {
        if (now < shown[i].backAt) {
            ++i;
            continue;
        }
        // Taken back and handed out again meanwhile, it belongs to someone else now.
        engine::SceneObject* flash = shown[i].flash.get();
        const engine::SceneObject& at = viewPosition ? *viewPosition : object();
        if (flash && flash->activeSelf() && flash->parent() == &at) {
            ManagerPooling::PoolManager::BackToPool(*flash, shown[i].pool->idGroup);
        }
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace ReviVar::Engines::RizaDed
