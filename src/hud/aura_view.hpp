#pragma once

#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace ReviVar::Engines::RizaDed {

// Where the selected spell's aura stands: at the player's hand, following it.
class AuraView : public engine::Component {
  public:
    AuraView() = default;

    // The spell view of the aura shown, and the aura; null when none is shown.
    const ::ReviVar::Engines::RizaDed::SpellView* SpellView() const { return shown_.spellView; }
    engine::SceneObject* AuraObject() const { return shown_.auraObject.get(); }

    // Shows this aura of that spell here, as a child of this object standing at its origin in
    // its rotation and scale.
    void ViewAura(const ::ReviVar::Engines::RizaDed::SpellView& spellView,
                  engine::SceneObject& auraObject);

    static void describe(engine::FieldSetBuilder<AuraView>& type);

  private:
    struct Shown {
        const ::ReviVar::Engines::RizaDed::SpellView* spellView = nullptr;
        engine::Ref<engine::SceneObject> auraObject;
    };
    Shown shown_;
};

// At every selection of its selector, hands the aura shown back to its pool and shows a pooled
// aura of the selected spell on its aura view.
class SpellSelectedView : public engine::Component {
  public:
    SpellSelectedView() = default;

    engine::Ref<SpellSelector> spellSelector;
    engine::Ref<AuraView> auraView;

    void ViewSelected(const ::ReviVar::Engines::RizaDed::SpellView* spellView);

    static void describe(engine::FieldSetBuilder<SpellSelectedView>& type);

  protected:
    // When created, so that the selection made at the selector's start reaches it.
    void onCreated() override;
    void onDestroyed() override;

  private:
    struct Subscribed {
        engine::Ref<SpellSelector> selector;
        engine::Subscription subscription = 0;
    };
    Subscribed subscribed_;
};

}  // namespace ReviVar::Engines::RizaDed
