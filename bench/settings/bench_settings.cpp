// The settings store: the game saves after every write, so a save of a full file is the figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/settings/settings_store.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int KEYS = 200;

// About the mix the game keeps: counters, volumes and a few longer strings.
void fill(engine::SettingsStore& store) {
    for (int i = 0; i < KEYS; ++i) {
        const std::string key = "key " + std::to_string(i);
        switch (i % 3) {
            case 0:
                store.setInt(key, i * 37);
                break;
            case 1:
                store.setFloat(key, static_cast<float>(i) / 7.0f);
                break;
            default:
                store.setString(key, "значение " + std::to_string(i) + " / 値");
        }
    }
}

fs::path benchFolder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string("arena-bench-settings-") +
                                                         name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Write, fsync, rename, fsync of the folder: bound by the disk under the temporary folder.
void BM_Save200Keys(benchmark::State& state) {
    const fs::path folder = benchFolder("save");
    {
        engine::SettingsStore store(folder);
        fill(store);
        int coins = 0;
        for (auto _ : state) {
            store.setInt("Coins", ++coins);
            if (!store.save()) {
                state.SkipWithError("save failed");
                break;
            }
        }
        state.counters["bytes"] = static_cast<double>(fs::file_size(store.filePath()));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_Save200Keys)->Unit(benchmark::kMicrosecond);

// Start-up: reading and checking the same file.
void BM_Load200Keys(benchmark::State& state) {
    const fs::path folder = benchFolder("load");
    {
        engine::SettingsStore store(folder);
        fill(store);
        store.save();
    }
    for (auto _ : state) {
        engine::SettingsStore store(folder);
        benchmark::DoNotOptimize(store.getInt("key 0"));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_Load200Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
