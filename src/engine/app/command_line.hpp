#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    bool headless = false;
    bool help = false;
    // Without a count a headless run goes on until interrupted.
    std::optional<std::uint64_t> frames;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::filesystem::path dataDir;
    // Empty: the game's start-up scene, the first of the build list.
    std::string scene;
    // Empty: the content the game was built with.
    std::filesystem::path contentDir;

    static std::string usage(const std::string& program);
    // Parses the arguments after the program name; on a bad one, an error text says why.
    static std::optional<CommandLine> parse(const std::vector<std::string>& arguments,
                                            std::string& error);
    // $XDG_DATA_HOME/arena, else ~/.local/share/arena, else ./arena-data.
    static std::filesystem::path defaultDataDir();
};

}  // namespace engine
