/*
 * Loads a list of TrueType fonts and rasterises characters on demand into one square byte image,
 * remembering where each one landed. The constructor fills fonts_ in the order given; glyph()
 * searches them in that order, packs the bitmap in rows from the top and caches the result by
 * character and size. Each stored bitmap raises version_, which tells the holder of a texture copy
 * that pixels() has changed. ascent() and lineHeight() measure the first loaded font alone, so
 * line spacing does not depend on which fallback supplied a character.
 */
#include "engine/render/font_atlas.hpp"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#elif defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace engine {

struct FontAtlas::Font {
    // stbtt_fontinfo keeps a pointer into these bytes, so they must outlive info and must not be
    // reallocated after stbtt_InitFont.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
};

FontAtlas::FontAtlas(const std::vector<std::filesystem::path>& fonts)
    : pixels_(static_cast<std::size_t>(SIZE) * SIZE, 0) {
    for (const auto& file : fonts) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Log::warning("cannot read the font " + file.string());
            continue;
        }
        auto font = std::make_unique<Font>();
        font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
            Log::warning("not a font: " + file.string());
            continue;
        }
        stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->lineGap);
        fonts_.push_back(std::move(font));
    }
    // A white texel at the corner lets untextured quads share the atlas.
    pixels_[0] = 255;
}

FontAtlas::~FontAtlas() = default;

std::vector<std::filesystem::path> FontAtlas::defaultFonts() {
    // Droid Sans Fallback has Chinese and Japanese but no Hangul; Nanum Gothic brings Korean.
    return {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
            "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"};
}

// Font units times pixels per em: with 1000 units to the em, an ascent of 900 at 20 pixels gives
// 18.
float FontAtlas::ascent(int pixelSize) const {
    if (fonts_.empty()) {
        return static_cast<float>(pixelSize) * 0.8f;
    }
    const Font& font = *fonts_.front();
    return static_cast<float>(font.ascent) *
           stbtt_ScaleForMappingEmToPixels(&font.info, static_cast<float>(pixelSize));
}

float FontAtlas::lineHeight(int pixelSize) const {
    if (fonts_.empty()) {
        return static_cast<float>(pixelSize) * 1.2f;
    }
    const Font& font = *fonts_.front();
    // stb_truetype reports descent as negative below the baseline, so subtracting it adds: 900 -
    // (-300) + 0 is 1200 units.
    return static_cast<float>(font.ascent - font.descent + font.lineGap) *
           stbtt_ScaleForMappingEmToPixels(&font.info, static_cast<float>(pixelSize));
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t codePoint, int pixelSize) {
    // The size fills the upper 32 bits and the character the lower, so one character at two sizes
    // gets two entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | codePoint;
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) {
        return found->second;
    }
    // Stored before the lookups, so a character that no font has, or that finds no room, is not
    // tried again. References into an unordered_map survive later insertions.
    Glyph& glyph = glyphs_[key];
    const Font* font = nullptr;
    int index = 0;
    for (const auto& candidate : fonts_) {
        index = stbtt_FindGlyphIndex(&candidate->info, static_cast<int>(codePoint));
        // Index 0 is a font's missing-glyph shape, so the search moves on to the next font.
        if (index != 0) {
            font = candidate.get();
            break;
        }
    }
    if (!font) {
        // Nothing has it: advance like a space so the line keeps its shape.
        glyph.advance = static_cast<float>(pixelSize) * 0.5f;
        return glyph;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font->info, static_cast<float>(pixelSize));
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, index, &advance, &bearing);
    glyph.advance = std::round(static_cast<float>(advance) * scale);
    glyph.found = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&font->info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    // A space has an advance but no outline, so it takes no room in the atlas.
    if (w <= 0 || h <= 0) {
        return glyph;
    }
    // Starts a new row below the tallest glyph of this one; the spare texel keeps linear filtering
    // from picking up a neighbour.
    if (penX_ + w + 1 >= SIZE) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 >= SIZE) {
        Log::warning("the glyph atlas is full");
        return glyph;
    }
    // Start two texels in so the white corner texel never touches a glyph.
    if (penY_ == 1 && penX_ == 1) {
        penX_ = 3;
    }
    stbtt_MakeGlyphBitmap(&font->info, pixels_.data() + penY_ * SIZE + penX_, w, h, SIZE, scale,
                          scale, index);
    const float inv = 1.0f / static_cast<float>(SIZE);
    glyph.u0 = static_cast<float>(penX_) * inv;
    glyph.v0 = static_cast<float>(penY_) * inv;
    glyph.u1 = static_cast<float>(penX_ + w) * inv;
    glyph.v1 = static_cast<float>(penY_ + h) * inv;
    glyph.left = static_cast<float>(x0);
    // The bitmap box has y pointing down, so a tail reaching 4 pixels below the baseline has y1 =
    // 4 and bottom = -4.
    glyph.bottom = static_cast<float>(-y1);
    glyph.width = static_cast<float>(w);
    glyph.height = static_cast<float>(h);
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    ++version_;
    return glyph;
}

}  // namespace engine
