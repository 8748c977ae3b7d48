#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// The one check every path that comes from content (resources, scenes, sounds, textures, names
// that become file names) passes before it reaches the file system: relative, '/'-separated, no
// "." or ".." parts, no empty parts, no backslashes or NUL bytes. Such a path stays inside the
// folder it is joined to.
bool isSafeContentPath(std::string_view path);

// folder/path + extension when the path passes the check; nothing (and nothing joined) when not.
// Whether the file exists is the caller's question.
std::optional<std::filesystem::path> contentFile(const std::filesystem::path& folder,
                                                 std::string_view path,
                                                 std::string_view extension = {});

}  // namespace engine
