/*
 * Checks the device layer: the language taken from locale names and environment variables, the
 * filter for addresses that may be opened, and the focus, quit and screen state. The first two
 * groups need no engine; the state test runs on the engine fixture because that state must go back
 * to its defaults when the runtime is rebuilt.
 */
#include "engine/platform/device.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../engine_fixture.hpp"

namespace engine {
namespace {

// The language is the part before the underscore or dot, in lower case, and may have two or three
// letters. C, POSIX, an empty name and a single letter fall back to English.
TEST(DeviceLanguage, ComesFromTheLocaleName) {
    struct Case {
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", "ru"}, {"zh_CN.UTF-8", "zh"},   {"ko_KR", "ko"},
        {"DE_de", "de"},       {"fil_PH.UTF-8", "fil"}, {"C", "en"},
        {"C.UTF-8", "en"},     {"POSIX", "en"},         {"", "en"},
        {"x", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Device::languageOfLocale(c.locale), c.language) << c.locale;
    }
}

TEST(DeviceLanguage, LcAllWinsOverLang) {
    const char* oldAll = std::getenv("LC_ALL");
    const std::string savedAll = oldAll ? oldAll : "";
    const char* oldLang = std::getenv("LANG");
    const std::string savedLang = oldLang ? oldLang : "";
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Device::systemLanguage(), "ja");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(Device::systemLanguage(), "fr");
    // The old pointers are only tested for null, to tell unset from empty. Their text may be gone
    // after setenv, so the saved copies are written back.
    oldAll ? ::setenv("LC_ALL", savedAll.c_str(), 1) : ::unsetenv("LC_ALL");
    oldLang ? ::setenv("LANG", savedLang.c_str(), 1) : ::unsetenv("LANG");
}

// The scheme is compared without regard to case, something must follow it, and a blank or line
// break refuses the address.
TEST(DeviceUrl, OnlyPlainHttpAndHttpsAddressesOpen) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"-https://example.org", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Device::isOpenableUrl(c.url), c.openable) << c.url;
    }
}

class DeviceStateTest : public testing::EngineTest {};

TEST_F(DeviceStateTest, FocusChangesAreRaisedOnceAndStateResetsWithTheRuntime) {
    std::vector<bool> seen;
    Device::focusChanged().subscribe([&](bool focused) { seen.push_back(focused); });
    Device::notifyFocus(false);
    Device::notifyFocus(false);
    Device::notifyFocus(true);
    // The repeated false is swallowed, and the first one counts as a change because focus starts
    // as true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    Device::quit();
    Device::setScreenSize(640, 480);
    EXPECT_TRUE(Device::quitRequested());
    EXPECT_EQ(Device::deviceType(), DeviceType::Desktop);

    runtime.reset();
    runtime.emplace();
    EXPECT_FALSE(Device::quitRequested());
    EXPECT_EQ(Device::screenWidth(), 1280);
    Device::notifyFocus(false);
    // Subscriptions end with the old runtime; a surviving one would have made this 3.
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace engine
