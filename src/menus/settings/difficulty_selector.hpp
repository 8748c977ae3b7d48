#pragma once

#include <string>

#include "battle/battle_config.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/event.hpp"
#include "menus/settings/setting_stepper.hpp"

// The menu's difficulty row: previous and next buttons step through easy, normal and hard, the
// bots' skill levels, and the label names the current one in the player's language. A step is
// stored at once; the next battle's bots play it. Until the player chooses, the battle settings'
// own level shows (easy, for a first battle).
class DifficultySelector : public LocalizedStepper {
  public:
    DifficultySelector() = default;

    engine::AssetRef<const BattleConfig> battleConfig;

    // The level that plays: the stored choice, else the battle settings'.
    int Current() const;
    // From the current level, `by` steps along easy, normal, hard, wrapping round.
    int Neighbour(int by) const;
    // The level's name in the current language: "difficulty_easy", "_normal", "_hard".
    static std::string NameOf(int level);

    void Step(int by) override;

    static void describe(engine::FieldSetBuilder<DifficultySelector>& type);

  protected:
    std::string CurrentName() const override;
};
