#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// RGBA8 pixels, rows from the top.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// No image file read may be larger, nor an image wider or taller.
inline constexpr std::size_t MAX_IMAGE_FILE_BYTES = 64u << 20;
inline constexpr int MAX_IMAGE_SIDE = 8192;

// PNG in and out, for textures and screenshots. Errors are logged; false or an empty image. Files
// are read through readFile (src/engine/platform/file_io.hpp).
bool writePng(const std::filesystem::path& file, const ImagePixels& image);
ImagePixels readImage(const std::filesystem::path& file);

}  // namespace engine
