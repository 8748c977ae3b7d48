/*
 * Tracks which spell of a list is current and announces each selection with that spell's visuals.
 * Setup, stepping, and choices by index or id all end in Select, which stores the new state before
 * raising the event. A button carries only an id and leaves the choice to its selector.
 */
#include "combat/spell_selector.hpp"

#include "combat/character.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

void SpellSelector::describe(engine::FieldSetBuilder<SpellSelector>& type) {
    type.field("spells", &SpellSelector::spells);
}

void SpellSelector::SetUp() {
    // The first entry must be filled even when later ones are, because setup selects index 0 and
    // looks no further.
    if (spells.empty() || !spells.front()) {
        // The character's template when it was made from one, else its own object.
        std::string name = object().name();
        if (const Character* character = getComponent<Character>();
            character && character->config() && !character->config()->Prefab().path().empty()) {
            name = character->config()->Prefab().path();
        }
        engine::Log::error("\"" + name + "\" has no spells to select: it casts nothing");
        return;
    }
    Select(0);
}

// Callers must pass an index within the list. The place counts from 1, so index 0 is stored as 1.
void SpellSelector::Select(std::size_t index) {
    const engine::AssetRef<const SpellConfig>& spell = spells[index];
    currentPlace = index + 1;
    currentSpell = spell;
    // An empty entry can still be selected by stepping or by index, so listeners must accept null.
    OnSpellSelected.raise(spell ? spell->View() : nullptr);
}

// An unknown id leaves the selection as it is.
void SpellSelector::SelectSpell(const std::string& id) {
    for (std::size_t i = 0; i < spells.size(); ++i) {
        if (spells[i] && spells[i]->Id() == id) {
            Select(i);
        }
    }
}

void SpellSelector::SelectNextSpell() {
    if (spells.empty()) {
        return;
    }
    // Before the start phase (none current), the next is the first.
    const std::size_t at = CurrentIndex() < spells.size() ? CurrentIndex() : spells.size();
    Select(at + 1 >= spells.size() ? 0 : at + 1);
}

void SpellSelector::SelectPreviousSpell() {
    if (spells.empty()) {
        return;
    }
    // With none current, 0 stands in, so the previous spell is the last: index 2 of three.
    const std::size_t at = CurrentIndex() < spells.size() ? CurrentIndex() : 0;
    Select(at == 0 ? spells.size() - 1 : at - 1);
}

void SpellSelector::SelectSpellAt(std::size_t index) {
    if (index < spells.size()) {
        Select(index);
    }
}

void SelectSpellButton::describe(engine::FieldSetBuilder<SelectSpellButton>& type) {
    type.field("spellSelector", &SelectSpellButton::spellSelector)
        .field("id", &SelectSpellButton::id);
}

SpellSelector* FindPlayerSpellSelector() {
    const Player* player = engine::Runtime::current().findObjectOfType<Player>();
    return player ? player->getComponent<SpellSelector>() : nullptr;
}

void SelectSpellButton::onStart() {
    // An authored selector wins. The lookup runs only here, so if it finds none, clicks do nothing
    // until one is assigned.
    if (!spellSelector) {
        spellSelector = FindPlayerSpellSelector();
    }
}

void SelectSpellButton::OnButtonClicked() {
    if (SpellSelector* selector = spellSelector.get()) {
        selector->SelectSpell(id);
    }
}

}  // namespace ReviVar::Engines::RizaDed
