#pragma once

#include <cstddef>
#include <vector>

#include "combat/spell_config.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "windows/abstract_views.hpp"

namespace ReviVar::Engines::RizaDed {

// A character's spells in cycling order and the one its next cast uses.
class SpellSelector : public engine::Component {
  public:
    SpellSelector() = default;

    // Raised at every selection (the start-phase one included), with the selected spell's view.
    engine::Event<const SpellView*> OnSpellSelected;

    std::vector<engine::AssetRef<const SpellConfig>> spells;

    // Null before the start phase, and for a character without spells.
    const SpellConfig* CurrentSpell() const { return currentSpell.get(); }
    const engine::AssetRef<const SpellConfig>& CurrentSpellRef() const { return currentSpell; }

    // Every entry with that identifier is selected in turn (the last stays current); an unknown
    // identifier does nothing.
    void SelectSpell(const std::string& id);
    // The entry after the current one by its place in the list, wrapping to the first; raises
    // the event even for a single spell. A list naming one spell twice steps through both.
    void SelectNextSpell();
    // The entry before the current one, wrapping to the last.
    void SelectPreviousSpell();
    // The entry at that place of the list (0 the first); nothing past the end.
    void SelectSpellAt(std::size_t index);
    // The current entry's place in the list; NONE before the start phase.
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::size_t CurrentIndex() const { return currentPlace == 0 ? NONE : currentPlace - 1; }

    static void describe(engine::FieldSetBuilder<SpellSelector>& type);

  protected:
    // The first spell becomes current. No spells is a content error, named after the character.
    virtual void SetUp();
    void onStart() override { SetUp(); }

  private:
    void Select(std::size_t index);

    engine::AssetRef<const SpellConfig> currentSpell;
    // The current entry's place + 1 (0 for none): equal entries are told apart by it.
    std::size_t currentPlace = 0;
};

// A control that selects one spell by its identifier.
class SelectSpellButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    SelectSpellButton() = default;

    // The arena's Player's selector when not set: a HUD cannot refer into the player.
    engine::Ref<SpellSelector> spellSelector;
    std::string id;

    static void describe(engine::FieldSetBuilder<SelectSpellButton>& type);

  protected:
    void onStart() override;
    void OnButtonClicked() override;
};

// The selector of the arena's Player; null without one.
SpellSelector* FindPlayerSpellSelector();

}  // namespace ReviVar::Engines::RizaDed
