/*
 * Checks how locale names become language values, how those values are written as names and read
 * back, and that an override set on the device wins. The device test uses the engine fixture,
 * since it rebuilds the runtime to see state return to its default.
 */
#include "engine/platform/system_language.hpp"

#include <gtest/gtest.h>

#include "../engine_fixture.hpp"
#include "engine/platform/device.hpp"

namespace engine {
namespace {

// Codeset and modifier after the language are ignored. Chinese alone needs the region: TW and HK
// give the traditional script, while CN or no region gives the simplified one. C, POSIX and an
// empty name mean English, but a well-formed unknown code gives Unknown.
TEST(SystemLanguageTest, LocalesGiveTheLanguageAndTheChineseScript) {
    const struct {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"pt_BR.UTF-8", SystemLanguage::Portuguese},
        {"tr_TR.UTF-8", SystemLanguage::Turkish},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::ChineseSimplified},
        {"ru_RU", SystemLanguage::Russian},
        {"de", SystemLanguage::German},
        {"C", SystemLanguage::English},
        {"", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"xx_YY", SystemLanguage::Unknown},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ko_KR.UTF-8", SystemLanguage::Korean},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemLanguageOfLocale(c.locale), c.language) << c.locale;
    }
}

TEST(SystemLanguageTest, NamesReadBackExactly) {
    for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::ChineseTraditional,
                                    SystemLanguage::Unknown, SystemLanguage::SerboCroatian}) {
        EXPECT_EQ(parseSystemLanguage(toString(language)), language);
    }
    // Matching is case-sensitive, and a bad name gives no value at all, because Unknown is itself
    // a name that reads back.
    EXPECT_EQ(parseSystemLanguage("english"), std::nullopt);
    EXPECT_EQ(parseSystemLanguage("Klingon"), std::nullopt);
}

class DeviceLanguageTest : public testing::EngineTest {};

TEST_F(DeviceLanguageTest, TheOverrideWinsAndResetsWithTheRuntime) {
    Device::setLanguageOverride(SystemLanguage::Korean);
    Device::setDevelopmentEnvironment(true);
    EXPECT_EQ(Device::language(), SystemLanguage::Korean);
    EXPECT_TRUE(Device::isDevelopmentEnvironment());
    runtime.reset();
    runtime.emplace();
    EXPECT_FALSE(Device::isDevelopmentEnvironment());
    Device::setLanguageOverride(std::nullopt);
    EXPECT_NE(Device::language(), SystemLanguage::Korean);
}

}  // namespace
}  // namespace engine
