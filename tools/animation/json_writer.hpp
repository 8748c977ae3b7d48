#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace animation_tool {

using Json = nlohmann::ordered_json;

// Rounds to a number of decimals, so files stay small and stable; -0 becomes 0.
double rounded(double value, int decimals);

// Objects one key per line; lists of numbers, strings and short lists packed onto lines of about
// 100 characters, so meshes and curves stay readable without taking a line per number.
std::string format(const Json& value);

// Writes the file (and its folders); throws on failure.
void writeFile(const std::filesystem::path& file, const Json& value);

}  // namespace animation_tool
