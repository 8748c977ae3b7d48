/*
 * Turns the program's arguments into a CommandLine, or into an Error that names the bad argument.
 * parse walks the list once, left to right, starting from the struct's defaults and the default
 * data folder, and gives up at the first argument it cannot use. Options with a value also consume
 * the argument after them, and numbers go through parseWholeNumber, which turns away anything but
 * plain digits. usage builds the help text from the same default folder that parse falls back on.
 */
#include "engine/app/command_line.hpp"

#include <charconv>

#include "engine/platform/data_folders.hpp"

namespace engine {

// The default data folder is worked out at the call, so the text shows the folder for the current
// user. An option added to parse has to be added here by hand.
std::string CommandLine::usage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--frames N] [--fixed-step] [--seed S] [--data-dir DIR]"
           " [--scene NAME] [--content DIR] [--language NAME] [--input-script FILE]\n"
           "  --headless      run without a window (tests, simulation)\n"
           "  --frames N      run N frames, then exit\n"
           "  --fixed-step    every frame advances game and real time by exactly 1/60 s,\n"
           "                  whatever the wall clock says (headless runs always do; a window\n"
           "                  without it steps by the time each frame took)\n"
           "  --seed S        seed the shared random source\n"
           "  --data-dir DIR  where the user's files live (default: " +
           defaultDataDir().string() +
           ")\n"
           "  --scene NAME    start in the named scene of the build list\n"
           "  --content DIR   read the game's content from another folder\n"
           "  --language NAME play in that language (English, German, Russian, ChineseTraditional, "
           "...)\n"
           "  --input-script FILE  play the input events of a JSON script from the first frame\n"
           "                  (frame or time, type, key, position, ...; as the tests write them)\n";
}

Result<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Set before the loop, so that a --data-dir replaces it; when an option is repeated, the last
    // one wins.
    line.dataDir = defaultDataDir();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Steps i on to the next argument and returns it, so the loop does not read the value
        // again as an option. With "--frames" as the last argument, i + 1 equals the size and the
        // result is null.
        auto value = [&]() -> const std::string* {
            return i + 1 < arguments.size() ? &arguments[++i] : nullptr;
        };
        if (argument == "--headless") {
            line.headless = true;
        } else if (argument == "--fixed-step") {
            line.fixedStep = true;
        } else if (argument == "--help" || argument == "-h") {
            // Parsing goes on after this, so an unknown argument behind --help still gives an
            // error.
            line.help = true;
        } else if (argument == "--frames" || argument == "--seed") {
            const std::string* text = value();
            if (!text) {
                return Error{argument + " needs a value"};
            }
            const Result<std::uint64_t> number = parseWholeNumber(*text);
            if (!number) {
                // Any failure of parseWholeNumber ends up here, with a text that names the option.
                return Error{argument + " takes a whole number, not \"" + *text + "\""};
            }
            if (argument == "--frames") {
                line.frames = *number;
            } else {
                line.seed = *number;
                // seed is 0 by default, so this flag is what tells "--seed 0" from no seed at all.
                line.seedGiven = true;
            }
        } else if (argument == "--data-dir" || argument == "--content" || argument == "--scene" ||
                   argument == "--input-script") {
            const std::string* text = value();
            if (!text) {
                return Error{argument + " needs a value"};
            }
            // An empty scene, content folder or input script stands for "not given" in the struct,
            // so an empty value is refused here instead of being quietly taken for the default.
            if (text->empty()) {
                return Error{argument + (argument == "--scene"          ? " needs a scene name"
                                         : argument == "--input-script" ? " needs a file"
                                                                        : " needs a folder")};
            }
            if (argument == "--data-dir") {
                line.dataDir = *text;
            } else if (argument == "--content") {
                line.contentDir = *text;
            } else if (argument == "--input-script") {
                line.inputScript = *text;
            } else {
                line.scene = *text;
            }
        } else if (argument == "--language") {
            const std::string* text = value();
            if (!text) {
                return Error{argument + " needs a value"};
            }
            line.language = parseSystemLanguage(*text);
            if (!line.language) {
                return Error{"--language takes a language name such as English or Russian, not \"" +
                             *text + "\""};
            }
        } else {
            return Error{"unknown argument \"" + argument + "\""};
        }
    }
    return line;
}

// Reads base 10 into 64 unsigned bits, without locale or exceptions. "42" gives 42; "-5", "+5", "
// 5" and "" find no digit at the start and fail.
Result<std::uint64_t> CommandLine::parseWholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // last must have reached the end: for "12a" from_chars stops at the "a" with value 12 and no
    // error, and only this comparison turns it down.
    if (text.empty() || error == std::errc::invalid_argument || last != end) {
        return Error{"\"" + std::string(text) + "\" is not a whole number"};
    }
    // On overflow from_chars still moves past all the digits, so 18446744073709551616, one above
    // the largest value, passes the check above and is caught here.
    if (error == std::errc::result_out_of_range) {
        return Error{"\"" + std::string(text) + "\" is too large"};
    }
    return value;
}

std::filesystem::path CommandLine::defaultDataDir() {
    return DataFolders::defaultUserData();
}

}  // namespace engine
