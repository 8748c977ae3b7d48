#pragma once

// What every fuzz target shares: the game's types registered as the game registers them, and a
// content folder of its own per process whose resources are the game's (so inputs may name the
// real templates, clips and configurations) beside the one file each input is written to.
// The targets run under libFuzzer; the test suite replays the regression cases through the same
// entry functions without it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace arena::fuzz {

class Harness {
  public:
    static Harness& get();

    // <root>/resources holds the game's resource folders and an empty "Fuzz" folder; <root>/scenes
    // is empty.
    const std::filesystem::path& root() const { return root_; }
    // Writes (replacing) a file below the root.
    void write(const std::filesystem::path& relative, std::string_view bytes) const;
    void write(const std::filesystem::path& relative, const std::uint8_t* data,
               std::size_t size) const;
    // A folder below the root, emptied.
    std::filesystem::path freshFolder(const std::filesystem::path& relative) const;

  private:
    Harness();
    ~Harness();
    std::filesystem::path root_;
};

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace arena::fuzz
