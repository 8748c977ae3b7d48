#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/xml_reader.hpp"
#include "engine/core/event.hpp"
#include "engine/core/result.hpp"
#include "engine/platform/system_language.hpp"

// The game's string tables and the player's language, process-wide. Tables are XML text
// resources: "loc" names the languages and their tags and holds the lines, "user_loc" and
// "fake_update_loc" may add keys and languages. Everything loads on the first lookup (or Init),
// and every lookup answers: a key that is not loaded gives a not-found text fit to show.
class Localizator {
  public:
    using Language = engine::SystemLanguage;
    using LanguageTexts = std::map<Language, std::string>;
    using Strings = std::map<std::string, LanguageTexts, std::less<>>;

    // Raised at the end of every Init, after the tables are loaded.
    static engine::Event<>& onInitedEvent();
    // Raised by SetPlayerLanguage, after the labels already shown were relabelled.
    static engine::Event<>& onLanguageChanged();
    static inline bool isInited = false;
    static inline const std::string DebugLanguageEntry = "debug_language";
    static inline const std::string EditorDebugEntry = "localizator_editor_debug";
    // Forced in the development set-up; none until set.
    static inline std::optional<Language> DebugLanguage;
    static inline std::vector<Language> languages;
    static inline Language defaultLanguage = Language::English;
    // The diagnostics of the language choice and every failure are logged while this is set.
    static inline bool DebugMode = true;
    static const std::map<std::string, Language, std::less<>>& LanguageKeyCompare();
    static inline bool DefLangLoaded = false;
    static inline const std::string basic_filename = "loc";
    static inline const std::vector<std::string> ext_filenames = {"user_loc", "fake_update_loc"};
    static inline Strings strings;
    static inline std::map<std::string, Language, std::less<>> languageTags;
    // The player's own choice from the settings window, kept under PLAYER_LANGUAGE_KEY and read
    // by Init; it wins over the device language (but not over the command line's --language).
    static inline std::optional<Language> PlayerLanguage;
    static inline const std::string PLAYER_LANGUAGE_KEY = "language";

    // Reloads everything from scratch and raises onInitedEvent.
    static void Init();
    static std::string GetString(std::string_view str);
    static std::string GetString(std::string_view str, Language language);
    // Every "[key]" (a run of word characters and white space in brackets) replaced by its text.
    static std::string Localize(std::string_view source);
    static bool HasString(std::string_view str);
    static bool HasString(std::string_view str, Language lang);
    static const Strings& GetStrings();

    // The loading steps, public for other loaders. Each fails with a reason naming what it missed.
    static engine::Result<void> ParseLanguages(const engine::XmlElement& languages_node);
    static engine::Result<void> ParseText(const engine::XmlElement& text_node);
    static void AddString(std::string_view type, std::string_view str, Language language);
    // One table from its bytes: the main table when `main` is set (its languages and lines), else
    // an extra one (lines only). `name` is the resource name the errors show.
    static engine::Result<void> ImportTable(std::string_view bytes, std::string_view name,
                                            bool main);

    // Stores the choice (a language the game does not speak is refused with an error), relabels
    // every label LocalizeUIText localised and raises onLanguageChanged.
    static void SetPlayerLanguage(Language language);
    // The language GetString(key) answers in.
    static Language CurrentLanguage();

    static void SetEditorDebug(bool state);
    static bool IsEditorDebug();

    // The language tokens of the packaged app configuration ("available_languages").
    static engine::Result<std::vector<std::string>> ReadAvailableTokens();
    // Chinese in either script counts as Chinese.
    static Language SafeLanguage(Language language);
    static bool IsSupported(Language language);

    static void reset();

  private:
    static void LoadDebugLanguage();
    static void LoadPlayerLanguage();
    static void LoadDefaultLanguage();
    static void ImportStrings();
    static void Debug(std::string_view message);
    static void DebugError(std::string_view message);
};
