#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Glyphs rasterised on first use into one single-channel texture. Each code point comes from
// the first font that has it, so a Latin font followed by a CJK fallback covers every language.
class FontAtlas {
  public:
    static constexpr int SIZE = 2048;

    struct Glyph {
        // Texture coordinates of the glyph's box, 0..1, v from the top row of the atlas.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        // Box relative to the pen on the baseline, in pixels, y up.
        float left = 0, bottom = 0, width = 0, height = 0;
        float advance = 0;
        bool found = false;
    };

    // Fonts that cannot be read are reported and skipped.
    explicit FontAtlas(const std::vector<std::filesystem::path>& fonts);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Noto Sans, Droid Sans Fallback, then Nanum Gothic, from the system's font folders.
    static std::vector<std::filesystem::path> defaultFonts();

    std::size_t fontCount() const { return fonts_.size(); }
    const Glyph& glyph(char32_t codePoint, int pixelSize);
    float advance(char32_t codePoint, int pixelSize) { return glyph(codePoint, pixelSize).advance; }
    float ascent(int pixelSize) const;
    float lineHeight(int pixelSize) const;

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Grows whenever glyphs are added, so a texture knows when to upload again.
    std::uint64_t version() const { return version_; }

  private:
    struct Font;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<std::uint8_t> pixels_;
    int penX_ = 1;
    int penY_ = 1;
    int rowHeight_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace engine
