// Language names and locales: one table pairs each language with its name and its ISO 639 codes;
// a locale's letters before "_", "." or "@" pick the language, and for Chinese the region (or a
// script given as "Hant"/"Hans") decides between Traditional and Simplified.
#include "engine/platform/system_language.hpp"

#include <array>
#include <cctype>
#include <string>

namespace engine {

namespace {
struct LanguageEntry {
    SystemLanguage language;
    std::string_view name;
    std::string_view codes;  // space-separated ISO 639-1 and -2 codes
};

constexpr std::array<LanguageEntry, 44> LANGUAGES{{
    {SystemLanguage::Afrikaans, "Afrikaans", "af afr"},
    {SystemLanguage::Arabic, "Arabic", "ar ara"},
    {SystemLanguage::Basque, "Basque", "eu eus baq"},
    {SystemLanguage::Belarusian, "Belarusian", "be bel"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg bul"},
    {SystemLanguage::Catalan, "Catalan", "ca cat"},
    {SystemLanguage::Chinese, "Chinese", ""},
    {SystemLanguage::Czech, "Czech", "cs ces cze"},
    {SystemLanguage::Danish, "Danish", "da dan"},
    {SystemLanguage::Dutch, "Dutch", "nl nld dut"},
    {SystemLanguage::English, "English", "en eng"},
    {SystemLanguage::Estonian, "Estonian", "et est"},
    {SystemLanguage::Faroese, "Faroese", "fo fao"},
    {SystemLanguage::Finnish, "Finnish", "fi fin"},
    {SystemLanguage::French, "French", "fr fra fre"},
    {SystemLanguage::German, "German", "de deu ger"},
    {SystemLanguage::Greek, "Greek", "el ell gre"},
    {SystemLanguage::Hebrew, "Hebrew", "he heb iw"},
    {SystemLanguage::Hungarian, "Hungarian", "hu hun"},
    {SystemLanguage::Icelandic, "Icelandic", "is isl ice"},
    {SystemLanguage::Indonesian, "Indonesian", "id ind in"},
    {SystemLanguage::Italian, "Italian", "it ita"},
    {SystemLanguage::Japanese, "Japanese", "ja jpn"},
    {SystemLanguage::Korean, "Korean", "ko kor"},
    {SystemLanguage::Latvian, "Latvian", "lv lav"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt lit"},
    {SystemLanguage::Norwegian, "Norwegian", "no nor nb nob nn nno"},
    {SystemLanguage::Polish, "Polish", "pl pol"},
    {SystemLanguage::Portuguese, "Portuguese", "pt por"},
    {SystemLanguage::Romanian, "Romanian", "ro ron rum"},
    {SystemLanguage::Russian, "Russian", "ru rus"},
    {SystemLanguage::SerboCroatian, "SerboCroatian", "sh hr hrv sr srp bs bos"},
    {SystemLanguage::Slovak, "Slovak", "sk slk slo"},
    {SystemLanguage::Slovenian, "Slovenian", "sl slv"},
    {SystemLanguage::Spanish, "Spanish", "es spa"},
    {SystemLanguage::Swedish, "Swedish", "sv swe"},
    {SystemLanguage::Thai, "Thai", "th tha"},
    {SystemLanguage::Turkish, "Turkish", "tr tur"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk ukr"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi vie"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", ""},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    {SystemLanguage::Hindi, "Hindi", "hi hin"},
    {SystemLanguage::Unknown, "Unknown", ""},
}};

// Compares whole words, so a code never matches inside a longer one. With the list "id ind in",
// the code "in" fails against "id" and "ind" and matches the third word. An empty list gives false
// at once.
bool hasCode(std::string_view codes, std::string_view code) {
    while (!codes.empty()) {
        const std::size_t space = codes.find(' ');
        // When no space is left, substr(0, npos) takes the rest of the list, so the last word
        // needs no case of its own.
        if (codes.substr(0, space) == code) {
            return true;
        }
        if (space == std::string_view::npos) {
            break;
        }
        // Drops the word just tested and its space. The break above must come first: npos + 1
        // wraps to 0, which would remove nothing and loop forever.
        codes.remove_prefix(space + 1);
    }
    return false;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}
}  // namespace

// Scans the table for the value; the fallback serves a value that has no row. The view points at a
// string literal, so it stays valid for the whole run.
std::string_view toString(SystemLanguage language) {
    for (const LanguageEntry& entry : LANGUAGES) {
        if (entry.language == language) {
            return entry.name;
        }
    }
    return "Unknown";
}

// The reverse of toString over the same rows. "Unknown" has a row too, so that text yields
// SystemLanguage::Unknown and not an empty optional.
std::optional<SystemLanguage> parseSystemLanguage(std::string_view name) {
    for (const LanguageEntry& entry : LANGUAGES) {
        if (entry.name == name) {
            return entry.language;
        }
    }
    return std::nullopt;
}

// Works on a lower-case copy, so case in the locale does not matter. "pt_BR.UTF-8" becomes
// "pt_br.utf-8", is cut at index 2 to "pt", and finds Portuguese in the table.
SystemLanguage systemLanguageOfLocale(std::string_view locale) {
    const std::string value = lowerAscii(locale);
    // rfind with position 0 is a prefix test, so "c.utf-8" counts as the C locale while "ca" does
    // not. This runs before the table search, where "c" and "posix" have no match and would end as
    // Unknown.
    if (value.empty() || value == "c" || value.rfind("c.", 0) == 0 || value == "posix") {
        return SystemLanguage::English;
    }
    // "-" is accepted beside the POSIX separators, so "zh-Hant-TW" splits as well. Without a
    // separator, end is npos and the code is the whole value.
    const std::size_t end = value.find_first_of("_-.@");
    const std::string code = value.substr(0, end);
    if (code == "zh") {
        const std::string rest = end == std::string::npos ? "" : value.substr(end + 1);
        const std::string region = rest.substr(0, rest.find_first_of("_-.@"));
        // The region is the part right after the code: "zh_tw.utf-8" gives "tw". The search
        // through the rest also finds a script further on, as in "zh_sg@hant". In "zh-hans-hk"
        // that part is "hans", so the later "hk" is not considered and the result is Simplified.
        const bool traditional = region == "tw" || region == "hk" || region == "mo" ||
                                 region == "hant" || rest.find("hant") != std::string::npos;
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    // Reached when the value starts with a separator, as "_us" does.
    if (code.empty()) {
        return SystemLanguage::Unknown;
    }
    // The first matching row wins, so a code should stand in one row only.
    for (const LanguageEntry& entry : LANGUAGES) {
        if (hasCode(entry.codes, code)) {
            return entry.language;
        }
    }
    return SystemLanguage::Unknown;
}

}  // namespace engine
