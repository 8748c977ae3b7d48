#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"

namespace ReviVar::Engines::RizaDed {

// Writes the mana cost of the spell `id` of the Player's selector into `costText` when it starts,
// as the HUD's spell buttons show it: a whole number when it is one, else to one decimal. Without
// such a spell the text stays as authored.
class SpellCostText : public engine::Component {
  public:
    SpellCostText() = default;

    std::string id;
    engine::Ref<engine::Text> costText;

    static std::string FormatCost(float cost);

    static void describe(engine::FieldSetBuilder<SpellCostText>& type);

  protected:
    void onStart() override;
};

}  // namespace ReviVar::Engines::RizaDed
