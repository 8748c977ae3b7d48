// The settings file (settings.json of the settings store): read at start; whatever reads must
// save and read back to the same values.
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/settings/settings_store.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const arena::fuzz::Harness& harness = arena::fuzz::Harness::get();
    const std::filesystem::path folder = harness.freshFolder("settings");
    // The folder already includes the root; being absolute, it replaces the root when write joins
    // the two.
    harness.write(folder / engine::SettingsStore::FILE_NAME, data, size);
    engine::ScopedLogCapture quiet;
    // Each key is read as string, int and float, whatever type it was stored as. Comparing text
    // also lets a NaN equal itself; floats are compared to six decimals.
    std::vector<std::pair<std::string, std::string>> values;
    {
        // The block ends the first store before the second opens the same file.
        engine::SettingsStore store(folder);
        for (const std::string& key : store.keys()) {
            values.emplace_back(key, store.getString(key) + "|" +
                                         std::to_string(store.getInt(key)) + "|" +
                                         std::to_string(store.getFloat(key)));
        }
        if (!store.save()) {
            std::abort();
        }
    }
    engine::SettingsStore again(folder);
    std::vector<std::pair<std::string, std::string>> reread;
    for (const std::string& key : again.keys()) {
        reread.emplace_back(key, again.getString(key) + "|" + std::to_string(again.getInt(key)) +
                                     "|" + std::to_string(again.getFloat(key)));
    }
    // Vectors compare in order, so the keys must also come back in the same sequence.
    if (reread != values) {
        std::abort();
    }
    return 0;
}
