#include "engine/core/json_text.hpp"

#include <array>
#include <string>

namespace engine {

namespace {

// How deep the text's arrays and objects nest, looked at before parsing: one pass over the bytes
// that skips strings (and the escapes in them). Cheaper than a parser callback on every value,
// and a deep file stops here before anything is built.
bool nestsDeeperThan(std::string_view text, int maxDepth) {
    // Bytes that matter outside strings, and inside them; every other byte is skipped in a tight
    // loop (most of a file is names, numbers and white space).
    static constexpr auto marks = [](std::string_view set) {
        std::array<bool, 256> table{};
        for (const char c : set) {
            table[static_cast<unsigned char>(c)] = true;
        }
        return table;
    };
    static constexpr std::array<bool, 256> outside = marks("\"[]{}");
    static constexpr std::array<bool, 256> inside = marks("\"\\");
    const char* at = text.data();
    const char* const end = at + text.size();
    int depth = 0;
    while (at < end) {
        while (at < end && !outside[static_cast<unsigned char>(*at)]) {
            ++at;
        }
        if (at == end) {
            break;
        }
        const char c = *at++;
        if (c == '"') {
            while (at < end) {
                while (at < end && !inside[static_cast<unsigned char>(*at)]) {
                    ++at;
                }
                if (at == end || *at++ == '"') {
                    break;
                }
                if (at < end) {
                    ++at;  // the escaped byte
                }
            }
        } else if (c == '[' || c == '{') {
            if (depth >= maxDepth) {
                return true;
            }
            ++depth;
        } else if (depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

Result<nlohmann::json> parseJsonText(std::string_view text, int maxDepth) {
    if (nestsDeeperThan(text, maxDepth)) {
        return Error{"nested deeper than " + std::to_string(maxDepth) + " levels"};
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return Error{error.what()};
    }
}

}  // namespace engine
