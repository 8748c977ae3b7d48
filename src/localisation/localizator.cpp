// The language choice and the lookups. Init: the development language (development set-up only),
// then the default language from the packaged configuration's tokens, then the tables; a lookup
// takes the device language (English when the game does not speak it), falls back to the default
// language and then to English, and answers a not-found text for anything else.
#include "localisation/localizator.hpp"

#include "engine/content/resources.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/settings/settings.hpp"
#include "localisation/localized_labels.hpp"

namespace {
const engine::ClassStateRegistration registration{&Localizator::reset};

// A function-local static is built on first use, so the event exists whenever it is asked for.
// Init and reset reach the same object as onInitedEvent.
engine::Event<>& initedEvent() {
    static engine::Event<> event;
    return event;
}

// The packaged configuration is small; anything larger is not it.
constexpr std::size_t MAX_APP_CONFIG_BYTES = 1u << 20;
constexpr const char* APP_CONFIG_FILE = "app_config.json";
constexpr const char* AVAILABLE_LANGUAGES_KEY = "available_languages";
}  // namespace

engine::Event<>& Localizator::onInitedEvent() {
    return initedEvent();
}

engine::Event<>& Localizator::onLanguageChanged() {
    static engine::Event<> event;
    return event;
}

// Several tokens may name one language, as US, EN, GB and AU do for English. Matching is exact and
// case-sensitive, so "en" finds nothing. IsSupported reads the values of this same map, so adding
// a language here also makes it one the player can choose.
const std::map<std::string, Localizator::Language, std::less<>>& Localizator::LanguageKeyCompare() {
    static const std::map<std::string, Language, std::less<>> tokens{
        {"US", Language::English},    {"EN", Language::English},  {"GB", Language::English},
        {"AU", Language::English},    {"DE", Language::German},   {"ES", Language::Spanish},
        {"FR", Language::French},     {"CN", Language::Chinese},  {"ZH", Language::Chinese},
        {"JP", Language::Japanese},   {"JA", Language::Japanese}, {"RU", Language::Russian},
        {"KR", Language::Korean},     {"KO", Language::Korean},   {"IT", Language::Italian},
        {"PT", Language::Portuguese},
    };
    return tokens;
}

// Drops the listeners of both events as well as the data, so subscribers must register again.
// Clearing isInited makes the next lookup run Init.
void Localizator::reset() {
    initedEvent().clear();
    onLanguageChanged().clear();
    PlayerLanguage.reset();
    isInited = false;
    DebugLanguage.reset();
    languages.clear();
    defaultLanguage = Language::English;
    DebugMode = true;
    DefLangLoaded = false;
    strings.clear();
    languageTags.clear();
}

void Localizator::Debug(std::string_view message) {
    if (DebugMode) {
        engine::Log::log(message);
    }
}

void Localizator::DebugError(std::string_view message) {
    if (DebugMode) {
        engine::Log::error(message);
    }
}

// The token map holds only the plain Chinese value, so a language must pass through here before
// IsSupported or it would be refused: ChineseTraditional becomes Chinese, which is supported.
Localizator::Language Localizator::SafeLanguage(Language language) {
    return language == Language::ChineseSimplified || language == Language::ChineseTraditional
               ? Language::Chinese
               : language;
}

// The map is keyed by token, so its values are scanned for the language.
bool Localizator::IsSupported(Language language) {
    for (const auto& [token, supported] : LanguageKeyCompare()) {
        if (supported == language) {
            return true;
        }
    }
    return false;
}

// The debug language is read first because LoadDefaultLanguage may overwrite it.
void Localizator::Init() {
    if (engine::Device::isDevelopmentEnvironment() && IsEditorDebug()) {
        LoadDebugLanguage();
    }
    LoadDefaultLanguage();
    LoadPlayerLanguage();
    ImportStrings();
    // Set before the event is raised, so a listener that looks up a text does not start Init
    // again. It is set even when the tables failed to load: later lookups then answer with the
    // not-found text instead of retrying the load each time.
    isInited = true;
    initedEvent().raise();
}

// With nothing stored the name is "English", so English is forced. A name that does not parse
// leaves DebugLanguage as it was.
void Localizator::LoadDebugLanguage() {
    const std::string name = engine::Settings::instance().getString(DebugLanguageEntry, "English");
    if (const std::optional<Language> language = engine::parseSystemLanguage(name)) {
        DebugLanguage = *language;
        Debug("Localizator: DebugLanguage is " + name);
    } else {
        DebugError("Localizator: Cant set debug language");
    }
}

// Succeeds with an empty list when the array is empty; LoadDefaultLanguage treats that as a
// failure of its own. A single entry that is not a string fails the whole read.
engine::Result<std::vector<std::string>> Localizator::ReadAvailableTokens() {
    const std::filesystem::path file = engine::DataFolders::packagedData() / APP_CONFIG_FILE;
    engine::Result<std::string> bytes = engine::readFile(file, MAX_APP_CONFIG_BYTES);
    if (!bytes) {
        return bytes.failure();
    }
    // With exceptions turned off, malformed JSON gives a discarded value, which is tested below,
    // instead of throwing.
    const nlohmann::json config = nlohmann::json::parse(*bytes, nullptr, false);
    if (config.is_discarded()) {
        return engine::Error{std::string(APP_CONFIG_FILE) + " is not JSON"};
    }
    // Valid JSON whose top level is not an object is reported in the same way as a missing key.
    const auto found = config.is_object() ? config.find(AVAILABLE_LANGUAGES_KEY) : config.end();
    if (found == config.end() || !found->is_array()) {
        return engine::Error{std::string("In file ") + APP_CONFIG_FILE + ", key missing " +
                             AVAILABLE_LANGUAGES_KEY};
    }
    std::vector<std::string> tokens;
    for (const nlohmann::json& token : *found) {
        if (!token.is_string()) {
            return engine::Error{std::string("In file ") + APP_CONFIG_FILE + ", " +
                                 AVAILABLE_LANGUAGES_KEY + " holds a value that is not a text"};
        }
        tokens.push_back(token.get<std::string>());
    }
    return tokens;
}

// Picks the device language if the configuration lists it, else English if listed, else the first
// listed language. With a French device, tokens DE and EN give English, while DE and IT give
// German. Invalid tokens are logged and skipped, so one bad entry does not spoil the rest.
void Localizator::LoadDefaultLanguage() {
    const engine::Result<std::vector<std::string>> tokens = ReadAvailableTokens();
    std::vector<Language> converted;
    if (tokens) {
        std::string listed = "Localizator: available_tokens (app_config.txt): ";
        for (const std::string& token : *tokens) {
            listed += token + "; ";
        }
        Debug(listed);
        std::string names = "Localizator: Languages converted: ";
        for (const std::string& token : *tokens) {
            const auto found = LanguageKeyCompare().find(token);
            if (found == LanguageKeyCompare().end()) {
                DebugError("Localizator: Language token " + token + " is invalid!");
                continue;
            }
            converted.push_back(found->second);
            names += std::string(engine::toString(found->second)) + "; ";
        }
        Debug(names);
    }
    // On this path languages keeps its earlier contents, and DefLangLoaded appears as "dl: False"
    // in each not-found text until a later load succeeds.
    if (!tokens || converted.empty()) {
        defaultLanguage = Language::Unknown;
        DefLangLoaded = false;
        DebugError("Localizator: Can't load default language!");
        DebugError("Localizator: " +
                   (tokens ? std::string("no language token of app_config.json names a language")
                           : tokens.error()));
        return;
    }

    const Language real = engine::Device::language();
    const Language safe = SafeLanguage(real);
    Debug("Localizator: Real SystemLanguage is " + std::string(engine::toString(real)));
    Debug("Localizator: Safe SystemLanguage is " + std::string(engine::toString(safe)));
    // Order and duplicates are kept: US and GB put English in the list twice. The order matters
    // only for the choice of the first entry below.
    languages = converted;
    for (Language language : languages) {
        if (language == safe) {
            Debug("Localizator: Default Language is " + std::string(engine::toString(safe)));
            defaultLanguage = safe;
            DefLangLoaded = true;
            return;
        }
    }
    Debug("Localizator: Default Language not loaded;");
    bool hasEnglish = false;
    for (Language language : languages) {
        hasEnglish = hasEnglish || language == Language::English;
    }
    if (hasEnglish) {
        defaultLanguage = Language::English;
        Debug("Localizator: Inconsistent: Can set English");
    } else {
        // The list has a first element here, because an empty one returned above.
        defaultLanguage = languages.front();
        Debug("Localizator: Inconsistent: Can't set English, get first");
    }
    // Replaces what LoadDebugLanguage read. In the development environment CurrentLanguage then
    // returns this language ahead of the device's and the player's; elsewhere the value is
    // ignored.
    DebugLanguage = defaultLanguage;
    Debug("Localizator: Inconsistent: DefaultLanguage is " +
          std::string(engine::toString(defaultLanguage)));
    DefLangLoaded = true;
}

// The old choice is dropped first, so a repeated Init cannot keep one that is no longer stored.
void Localizator::LoadPlayerLanguage() {
    PlayerLanguage.reset();
    const std::string name = engine::Settings::instance().getString(PLAYER_LANGUAGE_KEY, "");
    if (name.empty()) {
        return;
    }
    const std::optional<Language> language = engine::parseSystemLanguage(name);
    if (!language || !IsSupported(SafeLanguage(*language))) {
        // A stored name the game cannot speak is forgotten, so the device language applies.
        DebugError("Localizator: the stored language \"" + name + "\" is not one of the game's");
        return;
    }
    PlayerLanguage = SafeLanguage(*language);
}

// Later steps override earlier ones: the device language, the player's choice unless the device
// language was overridden, English if the result is unsupported, and last the debug language in
// development.
Localizator::Language Localizator::CurrentLanguage() {
    if (!isInited) {
        Init();
    }
    Language language = SafeLanguage(engine::Device::language());
    if (PlayerLanguage && !engine::Device::languageOverride()) {
        language = *PlayerLanguage;
    }
    if (!IsSupported(language)) {
        language = Language::English;
    }
    // Overwrites the choice of LoadDefaultLanguage on each call, before the debug language
    // applies. With a French device, no player choice and German forced for debugging, this
    // returns German and leaves French as the default, so GetString tries German, then French,
    // then English.
    defaultLanguage = language;
    if (engine::Device::isDevelopmentEnvironment() && DebugLanguage) {
        language = *DebugLanguage;
    }
    return language;
}

std::string Localizator::GetString(std::string_view str) {
    return GetString(str, CurrentLanguage());
}

// An unsupported language is refused before anything changes. Either Chinese script is stored as
// Chinese.
void Localizator::SetPlayerLanguage(Language language) {
    language = SafeLanguage(language);
    if (!IsSupported(language)) {
        engine::Log::error("Localizator: cannot play in " +
                           std::string(engine::toString(language)) +
                           ": the game does not speak it");
        return;
    }
    // Init has to run before the assignment below, since LoadPlayerLanguage resets PlayerLanguage
    // and would discard the new choice.
    if (!isInited) {
        Init();
    }
    PlayerLanguage = language;
    engine::SettingsStore& store = engine::Settings::instance();
    store.setString(PLAYER_LANGUAGE_KEY, std::string(engine::toString(language)));
    store.save();
    // Runs after the choice is set, so labels are looked up in the new language, and before the
    // event, so listeners find them already updated.
    LocalizedLabels::Refresh();
    onLanguageChanged().raise();
}

// A key that exists but has no text in any of the three languages tried gets the same not-found
// answer as an unknown key. That answer contains the key, so it can be recognised on screen.
std::string Localizator::GetString(std::string_view str, Language language) {
    if (!isInited) {
        Init();
    }
    const auto found = strings.find(str);
    if (found != strings.end()) {
        for (Language tried : {language, defaultLanguage, Language::English}) {
            const auto text = found->second.find(tried);
            if (text != found->second.end()) {
                return text->second;
            }
        }
    }
    std::string missing = "String '" + std::string(str) +
                          "' not found (dl: " + (DefLangLoaded ? "True" : "False") + ")";
    DebugError("Localizator: " + missing);
    return missing;
}

// Tells only that the key is loaded, perhaps with no text in the current language.
bool Localizator::HasString(std::string_view str) {
    if (!isInited) {
        Init();
    }
    return strings.find(str) != strings.end();
}

// Uses no fallback: this can be false for French while GetString with French still answers with
// the English text.
bool Localizator::HasString(std::string_view str, Language lang) {
    if (!isInited) {
        Init();
    }
    const auto found = strings.find(str);
    return found != strings.end() && found->second.count(lang) > 0;
}

// Returns the live table, not a copy. A later Init clears and refills it, so iterators into it
// must not be kept across one.
const Localizator::Strings& Localizator::GetStrings() {
    if (!isInited) {
        Init();
    }
    return strings;
}

// Only stores the flag. Init reads it, so a language already forced stays in place until then.
void Localizator::SetEditorDebug(bool state) {
    engine::Log::log(std::string("Editor Debug Set State: ") + (state ? "True" : "False"));
    engine::SettingsStore& store = engine::Settings::instance();
    store.setInt(EditorDebugEntry, state ? 1 : 0);
    store.save();
}

// Counts as on when nothing is stored; a stored value other than 1 is off.
bool Localizator::IsEditorDebug() {
    return engine::Settings::instance().getInt(EditorDebugEntry, 1) == 1;
}
