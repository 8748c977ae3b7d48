#include "engine/app/command_line.hpp"

#include <charconv>

#include "engine/platform/data_folders.hpp"

namespace engine {

namespace {
bool parseCount(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty();
}
}  // namespace

std::string CommandLine::usage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--frames N] [--seed S] [--data-dir DIR] [--scene NAME]"
           " [--content DIR]\n"
           "  --headless      run without a window (tests, simulation)\n"
           "  --frames N      run N frames at a fixed 1/60 s, then exit\n"
           "  --seed S        seed the shared random source\n"
           "  --data-dir DIR  where the user's files live (default: " +
           defaultDataDir().string() +
           ")\n"
           "  --scene NAME    start in the named scene of the build list\n"
           "  --content DIR   read the game's content from another folder\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments,
                                              std::string& error) {
    CommandLine line;
    line.dataDir = defaultDataDir();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        if (argument == "--headless") {
            line.headless = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--frames" || argument == "--seed") {
            const std::string* text = value();
            std::uint64_t number = 0;
            if (!text) {
                return std::nullopt;
            }
            if (!parseCount(*text, number)) {
                error = argument + " takes a whole number, not \"" + *text + "\"";
                return std::nullopt;
            }
            if (argument == "--frames") {
                line.frames = number;
            } else {
                line.seed = number;
                line.seedGiven = true;
            }
        } else if (argument == "--data-dir" || argument == "--content" || argument == "--scene") {
            const std::string* text = value();
            if (!text) {
                return std::nullopt;
            }
            if (text->empty()) {
                error =
                    argument + (argument == "--scene" ? " needs a scene name" : " needs a folder");
                return std::nullopt;
            }
            if (argument == "--data-dir") {
                line.dataDir = *text;
            } else if (argument == "--content") {
                line.contentDir = *text;
            } else {
                line.scene = *text;
            }
        } else {
            error = "unknown argument \"" + argument + "\"";
            return std::nullopt;
        }
    }
    return line;
}

std::filesystem::path CommandLine::defaultDataDir() {
    return DataFolders::defaultUserData();
}

}  // namespace engine
