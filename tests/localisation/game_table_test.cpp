/*
 * Checks the game's shipped texts through Localizator: that the table is complete in ten
 * languages, that it covers the keys used by the window templates, and that one text follows the
 * device's language. The fixture opens the shipped content and captures the log, while the lookups
 * go through Localizator's static functions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "../engine/engine_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "localisation/localizator.hpp"

namespace {

using engine::SystemLanguage;

// The game's own table and configuration, as they ship.
class GameTableTest : public engine::testing::EngineTest {
  protected:
    engine::Resources resources{*runtime, ARENA_CONTENT_DIR};
    engine::ScopedLogCapture capture;
};

// Has one entry for Chinese, which also serves the Traditional variant, and has to agree with the
// count of ten checked below.
constexpr SystemLanguage GAME_LANGUAGES[] = {
    SystemLanguage::English,    SystemLanguage::German,  SystemLanguage::Spanish,
    SystemLanguage::French,     SystemLanguage::Chinese, SystemLanguage::Japanese,
    SystemLanguage::Russian,    SystemLanguage::Korean,  SystemLanguage::Italian,
    SystemLanguage::Portuguese,
};

TEST_F(GameTableTest, EveryKeyHasATextInEveryLanguageAndNothingFails) {
    Localizator::Init();
    // Counted straight after loading, before a lookup could add an error of its own.
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
    EXPECT_TRUE(Localizator::DefLangLoaded);
    EXPECT_EQ(Localizator::languages.size(), 10u);
    // Proves that the table has content, since the loop below would pass on an empty one.
    ASSERT_TRUE(Localizator::HasString("parkour_011"));
    for (const auto& [key, texts] : Localizator::GetStrings()) {
        for (SystemLanguage language : GAME_LANGUAGES) {
            const auto text = texts.find(language);
            ASSERT_NE(text, texts.end()) << key << " " << engine::toString(language);
            // A text equal to its key is what an empty line stores.
            EXPECT_NE(text->second, key) << key << " " << engine::toString(language);
        }
    }
}

TEST_F(GameTableTest, EveryKeyTheWindowsShowIsInTheTable) {
    // Matches word characters alone between brackets: "[parkour_011]" yields parkour_011, while a
    // JSON array such as [0, 1] is passed over because of its comma and space.
    const std::regex bracketed(R"(\[(\w+)\])");
    const std::filesystem::path folder =
        std::filesystem::path(ARENA_CONTENT_DIR) / "resources" / "Templates" / "Windows";
    int keys = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Resources are named without their extension, hence the stem. Each entry of the folder
        // has to load as text.
        const std::optional<std::string> text =
            resources.loadText("Templates/Windows/" + entry.path().stem().string());
        ASSERT_TRUE(text);
        for (auto it = std::sregex_iterator(text->begin(), text->end(), bracketed);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(Localizator::HasString((*it)[1].str()))
                << entry.path().filename() << ": " << (*it)[1].str();
            ++keys;
        }
    }
    // Without this the test would pass even if the pattern matched nothing.
    EXPECT_GT(keys, 0);
}

TEST_F(GameTableTest, TheLoadingTextReadsInTheDevicesLanguage) {
    const struct {
        SystemLanguage device;
        const char* text;
    } cases[] = {
        {SystemLanguage::English, "Loading..."},
        {SystemLanguage::Russian, "Загрузка..."},
        {SystemLanguage::ChineseTraditional, "加载中..."},
        {SystemLanguage::Korean, "불러오는 중..."},
        {SystemLanguage::Turkish, "Loading..."},
    };
    // The device language changes between lookups with no Init in between, so each lookup has to
    // follow it. Traditional Chinese reads the Chinese text, and Turkish, which the game does not
    // have, falls back to English.
    for (const auto& c : cases) {
        engine::Device::setLanguageOverride(c.device);
        EXPECT_EQ(Localizator::Localize("[parkour_011]"), c.text);
    }
}

}  // namespace
