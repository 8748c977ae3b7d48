#pragma once

#include "combat/mana.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"

namespace ReviVar::Engines::RizaDed {

// The mana of the arena's Player, searched for in the loaded scenes;
// null without a player.
::ReviVar::Engines::RizaDed::Mana* FindPlayerMana();

// A bar of CurrentValue / MaxValue, redrawn at every change of its mana from the start phase on;
// the first drawing is at the first change.
class ManaView : public engine::Component {
  public:
    engine::Ref<engine::Image> manaFill;

    ::ReviVar::Engines::RizaDed::Mana* mana() const { return watched_.mana.get(); }
    void View();

    template <class C>
    static void describeManaViewFields(engine::FieldSetBuilder<C>& type);

  protected:
    ManaView() = default;

    // Watches the mana set by a derived view before it runs this.
    void onStart() override;
    void onDestroyed() override;
    void SetMana(::ReviVar::Engines::RizaDed::Mana* mana) { watched_.mana = mana; }

  private:
    struct Watched {
        engine::Ref<::ReviVar::Engines::RizaDed::Mana> mana;
        engine::Subscription subscription = 0;
    };
    Watched watched_;
};

// The player's own mana bar.
class ManaPlayerView : public ManaView {
  public:
    ManaPlayerView() = default;

    static void describe(engine::FieldSetBuilder<ManaPlayerView>& type);

  protected:
    void onStart() override;
};

}  // namespace ReviVar::Engines::RizaDed
