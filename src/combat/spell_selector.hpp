#pragma once

#include <vector>

#include "combat/spell_config.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transient.hpp"
#include "windows/abstract_views.hpp"

namespace ReviVar::Engines::RizaDed {

// A character's spells in cycling order and the one its next cast uses.
class SpellSelector : public engine::Component {
  public:
    SpellSelector() = default;
    SpellSelector(const SpellSelector&) = default;

    // Raised at every selection (the start-phase one included), with the selected spell's view.
    engine::Event<const SpellView*> OnSpellSelected;

    std::vector<engine::AssetRef<const SpellConfig>> spells;

    // Null before the start phase, and for a character without spells.
    const SpellConfig* CurrentSpell() const { return currentSpell->get(); }
    const engine::AssetRef<const SpellConfig>& CurrentSpellRef() const { return *currentSpell; }

    // Every entry with that identifier is selected in turn (the last stays current); an unknown
    // identifier does nothing.
    void SelectSpell(const std::string& id);
    // The next spell, wrapping to the first; raises the event even for a single spell.
    void SelectNextSpell();

    static void describe(engine::FieldSetBuilder<SpellSelector>& type);

  protected:
    // The first spell becomes current. No spells is a content error, named after the character.
    virtual void SetUp();
    void onStart() override { SetUp(); }

  private:
    void Select(const engine::AssetRef<const SpellConfig>& spell);

    engine::Transient<engine::AssetRef<const SpellConfig>> currentSpell;
};

// A control that selects one spell by its identifier.
class SelectSpellButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    SelectSpellButton() = default;
    SelectSpellButton(const SelectSpellButton&) = default;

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
