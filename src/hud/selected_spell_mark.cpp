/*
 * Keeps one mark object in step with the selector: onStart subscribes and shows the present state,
 * each selection calls Show again, and onDestroyed unsubscribes. Without a selector the mark stays
 * as authored.
 */
#include "hud/selected_spell_mark.hpp"

// Reads the selector's current spell at its start (the selector may have chosen before) and at
// every selection after.

#include "engine/content/type_registry.hpp"

namespace ReviVar::Engines::RizaDed {

void SelectedSpellMark::describe(engine::FieldSetBuilder<SelectedSpellMark>& type) {
    type.field("id", &SelectedSpellMark::id).field("mark", &SelectedSpellMark::mark);
}

void SelectedSpellMark::onStart() {
    SpellSelector* selector = FindPlayerSpellSelector();
    if (!selector) {
        return;
    }
    watched_.selector = selector;
    // The callback holds this, so the token is kept for onDestroyed to end it before the component
    // is gone.
    watched_.subscription =
        selector->OnSpellSelected.subscribe([this](const SpellView*) { Show(); });
    Show();
}

void SelectedSpellMark::onDestroyed() {
    if (SpellSelector* selector = watched_.selector.get()) {
        selector->OnSpellSelected.unsubscribe(watched_.subscription);
    }
    watched_ = {};
}

void SelectedSpellMark::Show() {
    const SpellSelector* selector = watched_.selector.get();
    engine::SceneObject* shown = mark.get();
    if (!selector || !shown) {
        return;
    }
    const SpellConfig* current = selector->CurrentSpell();
    // No current spell hides the mark.
    shown->setActive(current && current->Id() == id);
}

}  // namespace ReviVar::Engines::RizaDed
