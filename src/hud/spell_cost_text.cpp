/*
 * Looks up one spell by id at start and writes its mana cost once; later cost changes are not
 * followed.
 */
#include "hud/spell_cost_text.hpp"

#include <cmath>
#include <cstdio>

#include "combat/spell_selector.hpp"
#include "engine/content/type_registry.hpp"

namespace ReviVar::Engines::RizaDed {

void SpellCostText::describe(engine::FieldSetBuilder<SpellCostText>& type) {
    type.field("id", &SpellCostText::id).field("costText", &SpellCostText::costText);
}

std::string SpellCostText::FormatCost(float cost) {
    char text[32];
    const float whole = std::round(cost);
    // The tolerance keeps "%.1f" from printing a needless ".0": 2.96 gives "3", not "3.0", while
    // 2.5 stays "2.5".
    if (std::fabs(cost - whole) < 0.05f) {
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(whole));
    } else {
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(cost));
    }
    return text;
}

void SpellCostText::onStart() {
    const SpellSelector* selector = FindPlayerSpellSelector();
    engine::Text* text = costText.get();
    if (!selector || !text) {
        return;
    }
    for (const auto& spell : selector->spells) {
        // Empty entries and spells without data are passed over, and the first match wins.
        if (spell && spell->Id() == id && spell->Data()) {
            text->setText(FormatCost(spell->Data()->ManaCost()));
            return;
        }
    }
}

}  // namespace ReviVar::Engines::RizaDed
