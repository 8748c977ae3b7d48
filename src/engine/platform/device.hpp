#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.hpp"
#include "engine/platform/system_language.hpp"

namespace engine {

enum class DeviceType { Desktop, Handheld, Console };

// Facts about the machine the game runs on, and the requests the game makes of it. The desktop
// runner feeds the screen size and focus changes; headless runs keep the defaults.
// Process-wide state, reset with every new runtime.
class Device {
  public:
    // Two-letter ISO 639 code from LC_ALL, LC_MESSAGES or LANG ("ru_RU.UTF-8" gives "ru");
    // "en" when none is set or it names the C locale.
    static std::string systemLanguage();
    // The same rule on a given locale value, for callers that have one.
    static std::string languageOfLocale(std::string_view locale);
    // Desktop, unless a test (or a debug option) plays another kind of device.
    static DeviceType deviceType();
    static void setDeviceTypeOverride(std::optional<DeviceType> type);
    // Whether the player plays by touching the screen: handheld devices.
    static bool touchSupported() { return deviceType() == DeviceType::Handheld; }
    // The device language as a named language (with the script for Chinese), from the same
    // variables; the override, when set, wins (tests and the --language option set it).
    static SystemLanguage language();
    static void setLanguageOverride(std::optional<SystemLanguage> language);
    static std::optional<SystemLanguage> languageOverride();
    // Whether the game runs in its development set-up, where debug-only paths (such as a forced
    // language) are taken. Off in the shipped game.
    static bool isDevelopmentEnvironment();
    static void setDevelopmentEnvironment(bool development);

    static int screenWidth();
    static int screenHeight();
    static void setScreenSize(int width, int height);

    // Whether the display may dim and sleep while the game runs (true by default).
    static bool screenSleepAllowed();
    static void setScreenSleepAllowed(bool allowed);

    static bool focused();
    // Raised with true when the application gains focus, false when it loses it.
    static Event<bool>& focusChanged();
    static void notifyFocus(bool focused);

    // Asks the runner to end after the current frame.
    static void quit();
    static bool quitRequested();

    // Opens an http or https address in the user's browser without a shell. Other schemes and
    // addresses with control characters are refused (false, with a warning).
    static bool openUrl(std::string_view url);
    static bool isOpenableUrl(std::string_view url);

    static void reset();
};

}  // namespace engine
