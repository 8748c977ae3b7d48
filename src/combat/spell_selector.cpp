/*
 * Holds a character's current spell and announces each selection. The start phase, selection by
 * identifier and cycling all end in Select, which stores the spell before raising the event, so a
 * listener that reads the current spell already sees the new one. A button with no selector set
 * looks up the player's once, at start, and passes its identifier on.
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
    // A null first entry counts as no spells even when later ones are set: nothing is selected and
    // no event is raised.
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
    Select(spells.front());
}

void SpellSelector::Select(const engine::AssetRef<const SpellConfig>& spell) {
    *currentSpell = spell;
    OnSpellSelected.raise(spell ? spell->View() : nullptr);
}

void SpellSelector::SelectSpell(const std::string& id) {
    for (const auto& spell : spells) {
        if (spell && spell->Id() == id) {
            Select(spell);
        }
    }
}

void SpellSelector::SelectNextSpell() {
    if (spells.empty()) {
        return;
    }
    // With three spells, index 3 gives 4 >= 3 and so 0; index 1 gives 2, and index 2 wraps to 0.
    std::size_t index = spells.size();  // absent: the next is the first
    for (std::size_t i = 0; i < spells.size(); ++i) {
        // Compared by asset, not identifier; a spell listed twice continues from its first place.
        if (*currentSpell && spells[i].get() == currentSpell->get()) {
            index = i;
            break;
        }
    }
    const std::size_t next = index + 1 >= spells.size() ? 0 : index + 1;
    Select(spells[next]);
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
