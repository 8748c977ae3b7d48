#pragma once

// JSON text from outside the program (content, user files) parsed into a value, or the reason it
// could not be. Nesting is held to a depth: copying, printing and comparing JSON values recurse,
// so an absurdly deep file would otherwise overflow the stack long after it parsed.

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/result.hpp"

namespace engine {

// Deep enough for any file we author (the deepest nests about 20 levels), shallow enough that
// every recursive walk over a value stays small.
inline constexpr int MAX_JSON_DEPTH = 128;

// Any of the library's errors (bad syntax, a number beyond a double, bad UTF-8) and too deep a
// nesting become the Error; nothing is thrown.
Result<nlohmann::json> parseJsonText(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

}  // namespace engine
