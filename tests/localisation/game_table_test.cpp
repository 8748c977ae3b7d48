/*
 * Checks the shipped localisation table through Localizator, from its load to the text a device
 * would show. The table-wide tests call Init first, then walk GetStrings, which maps a key to its
 * texts by language. Two of them step through those texts one UTF-8 code point at a time, asking
 * an OpenCC dictionary or the font atlas about each character. The window test goes the other way,
 * from the keys written in templates back to the table.
 */
#include <gtest/gtest.h>

#include <MarisaDict.hpp>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/font_atlas.hpp"
#include "localisation/localizator.hpp"

namespace {

using engine::SystemLanguage;

// The game's own table and configuration, as they ship.
class GameTableTest : public engine::testing::EngineTest {
  protected:
    engine::Resources resources{*runtime, ARENA_CONTENT_DIR};
    // Declared after resources, so it is constructed later and messages logged while resources is
    // being built come before it.
    engine::ScopedLogCapture capture;
};

// The columns a key must have. ChineseTraditional and Turkish are absent; the loading text test
// expects Chinese and English text for them.
constexpr SystemLanguage GAME_LANGUAGES[] = {
    SystemLanguage::English,    SystemLanguage::German,  SystemLanguage::Spanish,
    SystemLanguage::French,     SystemLanguage::Chinese, SystemLanguage::Japanese,
    SystemLanguage::Russian,    SystemLanguage::Korean,  SystemLanguage::Italian,
    SystemLanguage::Portuguese,
};

TEST_F(GameTableTest, EveryKeyHasATextInEveryLanguageAndNothingFails) {
    Localizator::Init();
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
    EXPECT_TRUE(Localizator::DefLangLoaded);
    EXPECT_EQ(Localizator::languages.size(), 10u);
    // An empty table would let the loop below pass without checking anything, so one known key is
    // required first.
    ASSERT_TRUE(Localizator::HasString("parkour_011"));
    for (const auto& [key, texts] : Localizator::GetStrings()) {
        for (SystemLanguage language : GAME_LANGUAGES) {
            const auto text = texts.find(language);
            // Must be an ASSERT: the next check dereferences the iterator, which is invalid at
            // end().
            ASSERT_NE(text, texts.end()) << key << " " << engine::toString(language);
            // A text equal to its key is what an empty line stores.
            EXPECT_NE(text->second, key) << key << " " << engine::toString(language);
        }
    }
}

// The game's Chinese is Traditional Chinese: no character of its column may be one that only
// simplified Chinese writes. OpenCC's character table maps each simplified character to its
// traditional candidates; a character it maps whose candidates leave it out ("这" to "這") is
// simplified only, one that is among its own candidates ("干" to "幹 乾 干") is shared.
TEST_F(GameTableTest, TheChineseColumnIsWrittenInTraditionalCharacters) {
    const std::shared_ptr<opencc::MarisaDict> simplified =
        opencc::SerializableDict::NewFromFile<opencc::MarisaDict>(ARENA_OPENCC_ST_CHARACTERS);
    ASSERT_TRUE(simplified);
    const auto simplifiedOnly = [&](const std::string& character) {
        const opencc::Optional<const opencc::DictEntry*> entry =
            simplified->Match(character.c_str(), character.size());
        // A character the table has no entry for counts as not simplified, which covers Latin
        // letters and punctuation.
        if (entry.IsNull()) {
            return false;
        }
        const std::vector<std::string> candidates = entry.Get()->Values();
        return std::find(candidates.begin(), candidates.end(), character) == candidates.end();
    };
    // Tries the predicate on known characters first. If it answered false for everything, the scan
    // below would find nothing and pass.
    ASSERT_TRUE(simplifiedOnly("这"));
    ASSERT_FALSE(simplifiedOnly("這"));
    ASSERT_FALSE(simplifiedOnly("干"));

    Localizator::Init();
    int characters = 0;
    for (const auto& [key, texts] : Localizator::GetStrings()) {
        const auto chinese = texts.find(SystemLanguage::Chinese);
        ASSERT_NE(chinese, texts.end()) << key;
        const std::string& text = chinese->second;
        std::string found;
        // The header has no increment because the step is the length of the decoded character: "這"
        // takes three bytes, so at goes from 0 to 3.
        for (std::size_t at = 0; at < text.size();) {
            const engine::unicode::CodePoint point = engine::unicode::decodeUtf8At(text, at);
            // Stops at malformed bytes before their length is used to cut the text or move on.
            ASSERT_TRUE(point.wellFormed) << key << ": byte " << at;
            const std::string character = text.substr(at, point.length);
            if (simplifiedOnly(character)) {
                found += character;
            }
            at += point.length;
            ++characters;
        }
        EXPECT_EQ(found, "") << key << " (\"" << text << "\") writes simplified characters";
    }
    EXPECT_GT(characters, 300);  // the whole column was read
}

// Every character of every language's texts is drawn by one of the game's fonts, not left as a
// gap: the Traditional characters too.
TEST_F(GameTableTest, EveryCharacterOfTheTableHasAGlyph) {
    engine::FontAtlas atlas(engine::FontAtlas::defaultFonts());
    ASSERT_EQ(atlas.fontCount(), 3u) << "the fonts come from setup-deps";
    Localizator::Init();
    for (const auto& [key, texts] : Localizator::GetStrings()) {
        // Goes through whatever languages the key holds, not just those in GAME_LANGUAGES.
        for (const auto& [language, text] : texts) {
            std::string missing;
            for (std::size_t at = 0; at < text.size();) {
                const engine::unicode::CodePoint point = engine::unicode::decodeUtf8At(text, at);
                const bool blank = engine::unicode::isWhiteSpace(point.code);
                // White space draws nothing, so it is excused from having a glyph.
                if (!blank && !atlas.glyph(point.code, 24).found) {
                    missing += text.substr(at, point.length);
                }
                at += point.length;
            }
            EXPECT_EQ(missing, "") << key << " " << engine::toString(language);
        }
    }
}

TEST_F(GameTableTest, EveryKeyTheWindowsShowIsInTheTable) {
    // Group 1 is the key without its brackets: "[parkour_011]" gives "parkour_011". Brackets that
    // are empty or hold a space or hyphen don't match.
    const std::regex bracketed(R"(\[(\w+)\])");
    const std::filesystem::path folder =
        std::filesystem::path(ARENA_CONTENT_DIR) / "resources" / "Templates" / "Windows";
    int keys = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The resource name is built from the stem, so the file's extension is dropped.
        const std::optional<std::string> text =
            resources.loadText("Templates/Windows/" + entry.path().stem().string());
        ASSERT_TRUE(text);
        // The iterator keeps pointers into text and to bracketed, so both must outlive the loop.
        for (auto it = std::sregex_iterator(text->begin(), text->end(), bracketed);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(Localizator::HasString((*it)[1].str()))
                << entry.path().filename() << ": " << (*it)[1].str();
            ++keys;
        }
    }
    // Fails if the folder is empty or the pattern matches nothing, when no key would have been
    // checked.
    EXPECT_GT(keys, 0);
}

TEST_F(GameTableTest, TheLoadingTextReadsInTheDevicesLanguage) {
    const struct {
        SystemLanguage device;
        const char* text;
    } cases[] = {
        {SystemLanguage::English, "Loading..."},
        {SystemLanguage::Russian, "Загрузка..."},
        {SystemLanguage::ChineseTraditional, "載入中..."},
        {SystemLanguage::Korean, "불러오는 중..."},
        {SystemLanguage::Turkish, "Loading..."},
    };
    for (const auto& c : cases) {
        engine::Device::setLanguageOverride(c.device);
        // Localize is given the key in brackets, as templates write it, whereas HasString takes it
        // bare. Init isn't called between cases, so the result has to follow the override by
        // itself.
        EXPECT_EQ(Localizator::Localize("[parkour_011]"), c.text);
    }
}

}  // namespace
