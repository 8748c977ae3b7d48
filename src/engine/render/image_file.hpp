#pragma once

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

// PNG in and out, for textures and screenshots. Errors are logged; false or an empty image.
bool writePng(const std::filesystem::path& file, const ImagePixels& image);
ImagePixels readImage(const std::filesystem::path& file);

}  // namespace engine
