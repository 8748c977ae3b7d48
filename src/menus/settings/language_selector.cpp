// The language row: the choices are the configured languages in their configured order (all ten
// when none are configured); a step moves from the current language and hands the result to
// Localizator, which stores it and relabels the screen.
#include "menus/settings/language_selector.hpp"

#include <algorithm>

#include "engine/content/type_registry.hpp"
#include "localisation/localizator.hpp"

namespace {

using engine::SystemLanguage;

constexpr SystemLanguage ALL_LANGUAGES[] = {
    SystemLanguage::English,    SystemLanguage::German,  SystemLanguage::Spanish,
    SystemLanguage::French,     SystemLanguage::Chinese, SystemLanguage::Japanese,
    SystemLanguage::Russian,    SystemLanguage::Korean,  SystemLanguage::Italian,
    SystemLanguage::Portuguese,
};

// Each language's own name is the table's "language_name" line in that language.
constexpr const char* NAME_KEY = "language_name";

}  // namespace

std::vector<SystemLanguage> LanguageSelector::Choices() {
    if (!Localizator::isInited) {
        Localizator::Init();
    }
    std::vector<SystemLanguage> choices;
    for (SystemLanguage language : Localizator::languages) {
        language = Localizator::SafeLanguage(language);
        if (Localizator::IsSupported(language) &&
            std::find(choices.begin(), choices.end(), language) == choices.end()) {
            choices.push_back(language);
        }
    }
    if (choices.empty()) {
        choices.assign(std::begin(ALL_LANGUAGES), std::end(ALL_LANGUAGES));
    }
    return choices;
}

SystemLanguage LanguageSelector::Neighbour(int by) {
    const std::vector<SystemLanguage> choices = Choices();
    const auto at = std::find(choices.begin(), choices.end(), Localizator::CurrentLanguage());
    // A current language outside the choices steps from before the first one.
    const int count = static_cast<int>(choices.size());
    const int from =
        at == choices.end() ? (by > 0 ? -1 : 0) : static_cast<int>(at - choices.begin());
    const int to = ((from + by) % count + count) % count;
    return choices[static_cast<std::size_t>(to)];
}

std::string LanguageSelector::NameOf(SystemLanguage language) {
    if (Localizator::HasString(NAME_KEY, language)) {
        return Localizator::GetString(NAME_KEY, language);
    }
    return std::string(engine::toString(language));
}

void LanguageSelector::Step(int by) {
    Localizator::SetPlayerLanguage(Neighbour(by));
    ShowCurrent();
}

std::string LanguageSelector::CurrentName() const {
    return NameOf(Localizator::CurrentLanguage());
}

void LanguageSelector::describe(engine::FieldSetBuilder<LanguageSelector>& type) {
    describeStepper(type);
}
