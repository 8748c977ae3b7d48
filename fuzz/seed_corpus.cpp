// Writes each fuzz target's seed corpus from the game's content, at build time:
//     fuzz_seed_corpus <content folder> <corpus folder>
// Scenes and templates, the build list, every asset file (behind the byte that picks its type),
// the action maps, an input script; the overrides and settings files, which content does not hold,
// are written by the engine itself from the game's action map and a few settings.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_action.hpp"
#include "engine/settings/settings_store.hpp"
#include "harness.hpp"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string seedName(const fs::path& content, const fs::path& file) {
    std::string name = fs::relative(file, content).generic_string();
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fuzz_seed_corpus <content folder> <corpus folder>\n";
        return 2;
    }
    const fs::path content = argv[1];
    const fs::path out = argv[2];
    arena::fuzz::Harness::get();  // the game's types, as the asset target sees them
    const std::vector<std::string> kinds = engine::TypeRegistry::global().assetNames();
    fs::remove_all(out);

    for (const auto& entry : fs::directory_iterator(content / "scenes")) {
        const std::string bytes = readAll(entry.path());
        put(out / (entry.path().filename() == "build.json" ? "build_list" : "scene"),
            seedName(content, entry.path()), bytes);
    }
    for (const auto& entry : fs::recursive_directory_iterator(content / "resources")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        const std::string bytes = readAll(entry.path());
        const nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
        if (json.is_object() && json.contains("object")) {
            put(out / "scene", seedName(content, entry.path()), bytes);
        }
        const auto type = json.is_object() ? json.find("type") : json.end();
        if (type == json.end() || !type->is_string()) {
            continue;
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == type->get<std::string>()) {
                put(out / "asset", seedName(content, entry.path()),
                    std::string(1, static_cast<char>(i)) + bytes);
            }
        }
    }
    for (const auto& entry : fs::directory_iterator(content / "input")) {
        put(out / "action_map", seedName(content, entry.path()), readAll(entry.path()));
    }

    engine::ScopedLogCapture quiet;
    auto actions = engine::InputActionAsset::fromFile(content / "input" / "CharacterControl.json");
    if (!actions) {
        std::cerr << "fuzz_seed_corpus: the game's action map does not read\n";
        return 1;
    }
    put(out / "binding_overrides", "none.json", (*actions)->bindingOverridesToJson());
    (*actions)->applyBindingOverride("Gameplay/Jump", 0, "<Keyboard>/j");
    (*actions)->applyBindingOverride("Gameplay/Move", 1, "<Keyboard>/upArrow");
    put(out / "binding_overrides", "rebound.json", (*actions)->bindingOverridesToJson());

    const fs::path settingsFolder = arena::fuzz::Harness::get().freshFolder("seed-settings");
    {
        engine::SettingsStore store(settingsFolder);
        store.setInt("coins", 120);
        store.setFloat("musicVolume", 0.75f);
        store.setFloat("soundVolume", 1.0f);
        store.setString("language", "Русский");
        if (!store.save()) {
            std::cerr << "fuzz_seed_corpus: the settings did not save\n";
            return 1;
        }
    }
    put(out / "settings", "settings.json",
        readAll(settingsFolder / engine::SettingsStore::FILE_NAME));
    // An input script with every kind of event, as the window tests write them.
    put(out / "input_script", "every_kind.json",
        R"({"events": [{"frame": 0, "type": "keyDown", "key": "escape"},
            {"frame": 1, "type": "mouseMoveTo", "position": [640, 360]},
            {"frame": 2, "type": "mouseButtonDown", "button": "left"},
            {"frame": 3, "type": "scroll", "delta": [0, 1]},
            {"frame": 4, "type": "stick", "stick": "left", "value": [0.5, -1]},
            {"frame": 5, "type": "gamepadButtonDown", "button": "dpad/down", "value": 0.5},
            {"time": 0.5, "type": "touchBegin", "finger": 0, "position": [100, 200]},
            {"time": 1.0, "type": "touchEnd", "finger": 0},
            {"frame": 7, "type": "write", "path": "<Keyboard>/space", "value": 1}]})");
    // The string table, as the main table (an even first byte) and as an extra one.
    const std::string table = readAll(content / "resources" / "loc.xml");
    put(out / "loc_table", "main.xml", std::string(1, '\0') + table);
    put(out / "loc_table", "extra.xml", std::string(1, '\1') + table);
    return 0;
}
