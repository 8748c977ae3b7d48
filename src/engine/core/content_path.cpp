/*
 * Checks a content path purely as text, part by part, and joins it to a folder only if it passes.
 */
#include "engine/core/content_path.hpp"

#include <algorithm>

namespace engine {

bool isSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // With <=, a trailing '/' still yields an empty last part, so "a/" is refused. For "a/b",
    // start goes 0, 2, 4 and the loop ends.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> contentFile(const std::filesystem::path& folder,
                                                 std::string_view path,
                                                 std::string_view extension) {
    if (!isSafeContentPath(path)) {
        return std::nullopt;
    }
    std::filesystem::path file = folder / std::filesystem::path(path);
    // Appends without a separator: "a/b" and ".png" give "a/b.png".
    file += extension;
    return file;
}

}  // namespace engine
