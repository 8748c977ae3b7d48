// The graphics row: the stored choice (else what the window picked for its renderer) steps along
// the three levels; the step is saved under the window's own setting, which the window follows.
#include "menus/settings/quality_selector.hpp"

#include <iterator>

#include "engine/content/type_registry.hpp"
#include "engine/settings/settings.hpp"
#include "localisation/localizator.hpp"

namespace {

using engine::QualityLevel;

// The order has to match the numeric order of the QualityLevel enumerators, because Neighbour uses
// the chosen level's number directly as an index here.
constexpr QualityLevel LEVELS[] = {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High};
constexpr int LEVEL_COUNT = static_cast<int>(std::size(LEVELS));

}  // namespace

QualityLevel QualitySelector::Neighbour(int by) {
    const int from = static_cast<int>(engine::RenderQuality::chosen());
    // C++ keeps the sign of the dividend in a remainder, so the count is added before the second
    // one. From index 0 a step of -1 gives -1, then 2, which is High; from index 2 a step of 1
    // gives 3, then 0, which is Low.
    return LEVELS[((from + by) % LEVEL_COUNT + LEVEL_COUNT) % LEVEL_COUNT];
}

std::string QualitySelector::NameOf(QualityLevel level) {
    const std::string key = "settings_quality_" + std::string(engine::RenderQuality::nameOf(level));
    // A level with no line in the string table shows its raw name instead.
    return Localizator::HasString(key) ? Localizator::GetString(key)
                                       : std::string(engine::RenderQuality::nameOf(level));
}

void QualitySelector::Step(int by) {
    engine::SettingsStore& store = engine::Settings::instance();
    // The new level has to be in the store before ShowCurrent, which asks for the chosen level
    // again.
    store.setString(engine::RenderQuality::SETTING_KEY,
                    std::string(engine::RenderQuality::nameOf(Neighbour(by))));
    store.save();
    ShowCurrent();
}

std::string QualitySelector::CurrentName() const {
    return NameOf(engine::RenderQuality::chosen());
}

void QualitySelector::describe(engine::FieldSetBuilder<QualitySelector>& type) {
    describeStepper(type);
}
