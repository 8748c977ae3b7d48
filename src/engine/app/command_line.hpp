#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.hpp"
#include "engine/platform/system_language.hpp"

namespace engine {

struct CommandLine {
    bool headless = false;
    bool help = false;
    // Every frame advances game and real time by exactly 1/60 s, whatever the wall clock says, so
    // frame N shows the same moment on any machine. Headless runs always step this way.
    bool fixedStep = false;
    // Without a count a headless run goes on until interrupted.
    std::optional<std::uint64_t> frames;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::filesystem::path dataDir;
    // Empty: the game's start-up scene, the first of the build list.
    std::string scene;
    // Empty: the content the game was built with.
    std::filesystem::path contentDir;
    // Plays in this language instead of the device's ("--language Russian").
    std::optional<SystemLanguage> language;
    // A JSON input script (engine::InputScript) played from the first frame, as a player would:
    // keys, pointer, pad. Empty: none.
    std::filesystem::path inputScript;

    static std::string usage(const std::string& program);
    // Parses the arguments after the program name; on a bad one, the error says why.
    static Result<CommandLine> parse(const std::vector<std::string>& arguments);
    // Decimal digits only (no sign, no spaces) that fit 64 bits.
    static Result<std::uint64_t> parseWholeNumber(std::string_view text);
    // $XDG_DATA_HOME/arena, else ~/.local/share/arena, else ./arena-data.
    static std::filesystem::path defaultDataDir();
};

}  // namespace engine
