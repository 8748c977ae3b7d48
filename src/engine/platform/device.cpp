/*
 * Keeps process-wide facts about the device and requests to the runner, and opens web addresses
 * through xdg-open. Setters and notifications write one shared state that the getters read back;
 * overrides for language and device type take precedence over what would be reported otherwise.
 * The state has no lock, so calls that change it must not overlap with other uses.
 */
#include "engine/platform/device.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"

// POSIX leaves it to the program to declare this variable; the child gets its environment through
// it.
extern char** environ;

namespace engine {

namespace {
struct DeviceState {
    int width = 1280;
    int height = 720;
    bool sleepAllowed = true;
    bool focused = true;
    bool quit = false;
    std::optional<DeviceType> typeOverride;
    std::optional<SystemLanguage> languageOverride;
    bool development = false;
};
DeviceState& state() {
    static DeviceState s;
    return s;
}
// Kept apart from DeviceState so that reset() can empty the event without replacing it, and
// references from focusChanged() stay valid.
Event<bool>& focusEvent() {
    static Event<bool> event;
    return event;
}
const ClassStateRegistration deviceReset{&Device::reset};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

// Takes the leading letters and accepts them only as a code of two or three: "pt_BR.UTF-8" gives
// "pt", "fil_PH" gives "fil", while "english" has seven letters and falls back to "en".
std::string Device::languageOfLocale(std::string_view locale) {
    const std::string value = lower(locale);
    if (value.empty() || value == "c" || value.rfind("c.", 0) == 0 || value == "posix") {
        return "en";
    }
    std::size_t end = 0;
    while (end < value.size() && std::isalpha(static_cast<unsigned char>(value[end]))) {
        ++end;
    }
    return end >= 2 && end <= 3 ? value.substr(0, end) : "en";
}

// The first variable that is not empty decides, even if it names the C locale: LC_ALL=C with
// LANG=de_DE gives "en". The language override is not consulted here, unlike in language().
std::string Device::systemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return languageOfLocale(value);
        }
    }
    return "en";
}

SystemLanguage Device::language() {
    if (state().languageOverride) {
        return *state().languageOverride;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return systemLanguageOfLocale(value);
        }
    }
    return SystemLanguage::English;
}

void Device::setLanguageOverride(std::optional<SystemLanguage> language) {
    state().languageOverride = language;
}

std::optional<SystemLanguage> Device::languageOverride() {
    return state().languageOverride;
}

bool Device::isDevelopmentEnvironment() {
    return state().development;
}

void Device::setDevelopmentEnvironment(bool development) {
    state().development = development;
}

int Device::screenWidth() {
    return state().width;
}

int Device::screenHeight() {
    return state().height;
}

// Both sides must be positive, otherwise the old size stays whole; a minimised window reporting 0
// by 0 changes nothing.
void Device::setScreenSize(int width, int height) {
    if (width > 0 && height > 0) {
        state().width = width;
        state().height = height;
    }
}

bool Device::screenSleepAllowed() {
    return state().sleepAllowed;
}

void Device::setScreenSleepAllowed(bool allowed) {
    state().sleepAllowed = allowed;
}

bool Device::focused() {
    return state().focused;
}

Event<bool>& Device::focusChanged() {
    return focusEvent();
}

// Repeated reports of the same state raise nothing. The state is stored before the event is
// raised, so a handler that calls focused() sees the new value.
void Device::notifyFocus(bool focused) {
    if (state().focused == focused) {
        return;
    }
    state().focused = focused;
    focusEvent().raise(focused);
}

// Only sets a flag, which stays set until reset().
void Device::quit() {
    state().quit = true;
}

bool Device::quitRequested() {
    return state().quit;
}

bool Device::isOpenableUrl(std::string_view url) {
    const std::string head = lower(url.substr(0, 8));
    const bool scheme = head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
    if (!scheme) {
        return false;
    }
    const std::size_t prefix = head.rfind("https://", 0) == 0 ? 8 : 7;
    if (url.size() <= prefix) {
        return false;
    }
    // Spaces are refused along with control characters; bytes from 0x80 up pass.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == ' ';
    });
}

bool Device::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        Log::warning("refused to open the address \"" + std::string(url) +
                     "\": only http and https addresses open");
        return false;
    }
    // posix_spawnp takes mutable, null-terminated strings, which a string_view does not promise,
    // so both arguments are copied into strings that outlive the call.
    std::string program = "xdg-open";
    std::string argument(url);
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // The address is one argument of its own: no shell ever reads it.
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
        Log::warning("cannot start xdg-open to open " + argument);
        return false;
    }
    // Reap it off the main thread: some desktops keep xdg-open until the browser closes.
    std::thread([child] {
        // The thread holds its own copy of the process id, so it can outlast this call. The exit
        // status is not looked at: true means that xdg-open was started, not that a page opened.
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

DeviceType Device::deviceType() {
    return state().typeOverride.value_or(DeviceType::Desktop);
}

void Device::setDeviceTypeOverride(std::optional<DeviceType> type) {
    state().typeOverride = type;
}

// Focus goes back to true without raising the event, and emptying the event means that listeners
// have to subscribe again.
void Device::reset() {
    state() = DeviceState{};
    focusEvent().clear();
}

}  // namespace engine
