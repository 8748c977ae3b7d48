#pragma once

#include <string>

#include "combat/spell_selector.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace ReviVar::Engines::RizaDed {

// Shows `mark` while the spell `id` is the current one of the Player's selector: the HUD's spell
// buttons light up the spell the next cast uses.
class SelectedSpellMark : public engine::Component {
  public:
    SelectedSpellMark() = default;

    std::string id;
    engine::Ref<engine::SceneObject> mark;

    static void describe(engine::FieldSetBuilder<SelectedSpellMark>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    void Show();

    struct Watched {
        engine::Ref<SpellSelector> selector;
        engine::Subscription subscription = 0;
    };
    Watched watched_;
};

}  // namespace ReviVar::Engines::RizaDed
