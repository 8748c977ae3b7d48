#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The languages a device can be set to, named as content files write them ("Russian",
// "ChineseTraditional"). Chinese comes as a whole and by script, as systems report it.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

std::string_view toString(SystemLanguage language);
// The language of that exact name (case matters, as in the files); none for any other text.
std::optional<SystemLanguage> parseSystemLanguage(std::string_view name);
// From a POSIX locale value ("pt_BR.UTF-8", "zh_TW", "sr@latin"): the language and, for Chinese,
// the script its region uses (Taiwan, Hong Kong and Macau write Traditional). English for an empty
// value or the C locale; Unknown for a language outside the list.
SystemLanguage systemLanguageOfLocale(std::string_view locale);

}  // namespace engine
