/*
 * Moves the bots' skill level along and names it: a step hands the wrapped neighbour to
 * BattleConfig::ChooseBotSkill, then rewrites the label. The row caches no level, because Current
 * asks ChosenBotSkill each time.
 */
#include "menus/settings/difficulty_selector.hpp"

#include <iterator>
#include <string>

#include "engine/content/type_registry.hpp"
#include "localisation/localizator.hpp"

namespace {
// Indexed by skill level, so the order matters; the assertion below checks the count alone.
constexpr const char* LEVEL_KEYS[] = {"difficulty_easy", "difficulty_normal", "difficulty_hard"};
static_assert(std::size(LEVEL_KEYS) == BattleConfig::SKILL_LEVELS);
}  // namespace

int DifficultySelector::Current() const {
    const BattleConfig defaults;
    return (battleConfig ? *battleConfig : defaults).ChosenBotSkill();
}

int DifficultySelector::Neighbour(int by) const {
    constexpr int levels = BattleConfig::SKILL_LEVELS;
    // The second modulo lifts a negative remainder: from level 0, a step of -1 gives -1, then 2.
    return ((Current() + by) % levels + levels) % levels;
}

std::string DifficultySelector::NameOf(int level) {
    if (level < 0 || level >= BattleConfig::SKILL_LEVELS) {
        return std::to_string(level);
    }
    return Localizator::GetString(LEVEL_KEYS[level]);
}

void DifficultySelector::Step(int by) {
    BattleConfig::ChooseBotSkill(Neighbour(by));
    ShowCurrent();
}

std::string DifficultySelector::CurrentName() const {
    return NameOf(Current());
}

void DifficultySelector::describe(engine::FieldSetBuilder<DifficultySelector>& type) {
    describeStepper(type);
    type.field("battleConfig", &DifficultySelector::battleConfig);
}
