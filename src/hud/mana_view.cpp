/*
 * Draws the player's mana as the filled fraction of an image. The derived view finds the mana and
 * stores it in watched_, and the base view then subscribes to it and redraws through View.
 */
#include "hud/mana_view.hpp"

// One subscription to the mana's OnValueChanged, made in the start phase and dropped when the
// view goes; each change redraws the fill from the mana.

#include "combat/character.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

::ReviVar::Engines::RizaDed::Mana* FindPlayerMana() {
    const Player* player = engine::Runtime::current().findObjectOfType<Player>();
    if (!player) {
        return nullptr;
    }
    // Uses the player's own reference when it is set, otherwise looks the component up on the
    // player.
    const ManaController* controller = player->manaController
                                           ? player->manaController.get()
                                           : player->getComponent<ManaController>();
    return controller ? controller->Mana() : nullptr;
}

template <class C>
void ManaView::describeManaViewFields(engine::FieldSetBuilder<C>& type) {
    // The builder works on C while the field belongs to ManaView; this converts the base member
    // pointer to one of C.
    engine::Ref<engine::Image> C::*fill = &ManaView::manaFill;
    type.field("manaFill", fill);
}

void ManaView::onStart() {
    // A subscription of 0 stands for none yet, so a repeated start adds no second listener.
    if (::ReviVar::Engines::RizaDed::Mana* watched = watched_.mana.get();
        watched && watched_.subscription == 0) {
        watched_.subscription = watched->OnValueChanged.subscribe([this] { View(); });
    }
}

void ManaView::onDestroyed() {
    if (::ReviVar::Engines::RizaDed::Mana* watched = watched_.mana.get()) {
        watched->OnValueChanged.unsubscribe(watched_.subscription);
    }
    watched_ = {};
}

void ManaView::View() {
    const ::ReviVar::Engines::RizaDed::Mana* watched = watched_.mana.get();
    engine::Image* fill = manaFill.get();
    if (!watched || !fill) {
        return;
    }
    // A mana of 30 out of 120 fills 0.25; a maximum of 0 gives an empty bar instead of a division
    // by zero.
    fill->setFillAmount(watched->MaxValue() > 0.0f ? watched->CurrentValue() / watched->MaxValue()
                                                   : 0.0f);
}

void ManaPlayerView::describe(engine::FieldSetBuilder<ManaPlayerView>& type) {
    describeManaViewFields(type);
}

void ManaPlayerView::onStart() {
    // Must precede the base start, which subscribes only if a mana is already set.
    SetMana(FindPlayerMana());
    ManaView::onStart();
}

}  // namespace ReviVar::Engines::RizaDed
