/*
 * Holds the one settings store, made memory-only on first use and replaced whole by open and
 * reset. The mutex guards only the pointer: a reference obtained earlier dangles after a
 * replacement, so fetch it again.
 */
#include "engine/settings/settings.hpp"

#include <memory>
#include <mutex>

#include "engine/core/class_state.hpp"

namespace engine {

namespace {

struct Instance {
    std::mutex mutex;
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>();
};

Instance& holder() {
    static Instance instance;
    return instance;
}

const ClassStateRegistration registration{&Settings::reset};

}  // namespace

SettingsStore& Settings::instance() {
    auto& h = holder();
    std::lock_guard lock(h.mutex);
    return *h.store;
}

SettingsStore& Settings::open(const std::filesystem::path& folder) {
    // Built before locking, so reading the file does not block instance().
    auto store = std::make_unique<SettingsStore>(folder);
    auto& h = holder();
    std::lock_guard lock(h.mutex);
    h.store = std::move(store);
    return *h.store;
}

void Settings::reset() {
    auto& h = holder();
    std::lock_guard lock(h.mutex);
    h.store = std::make_unique<SettingsStore>();
}

}  // namespace engine
