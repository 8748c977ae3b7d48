/*
 * Checks what the font atlas returns for a code point at a given size: whether a glyph is found,
 * its metrics and texture coordinates, and when the atlas's version moves. The fixture's tests
 * share one atlas built from the default fonts, so a glyph asked for in one test may already be
 * there in the next. The unreadable-font test builds its own instead.
 */
#include "engine/render/font_atlas.hpp"

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"

namespace engine {
namespace {

class FontAtlasTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { atlas_ = new FontAtlas(FontAtlas::defaultFonts()); }
    static void TearDownTestSuite() { delete atlas_; }
    static inline FontAtlas* atlas_ = nullptr;
};

TEST_F(FontAtlasTest, EveryScriptTheGameShowsHasGlyphs) {
    ASSERT_EQ(atlas_->fontCount(), 3u) << "the fonts come from setup-deps";
    const char* samples[] = {"Arena", "Привет", "你好竞技场", "안녕하세요", "こんにちは", "ÄÖÜßéñ"};
    for (const char* sample : samples) {
        for (char32_t cp : Text::decodeUtf8(sample)) {
            const FontAtlas::Glyph& glyph = atlas_->glyph(cp, 24);
            EXPECT_TRUE(glyph.found) << sample << " U+" << std::hex << static_cast<int>(cp);
            EXPECT_GT(glyph.advance, 0.0f);
            EXPECT_GT(glyph.width, 0.0f);
            EXPECT_LT(glyph.u0, glyph.u1);
            EXPECT_LT(glyph.v0, glyph.v1);
        }
    }
}

TEST_F(FontAtlasTest, GlyphsAreRasterisedOncePerSize) {
    atlas_->glyph(U'Q', 31);
    const auto version = atlas_->version();
    atlas_->glyph(U'Q', 31);
    EXPECT_EQ(atlas_->version(), version);
    // No other test here asks for Q at 32, so this lookup is new to the shared atlas and must
    // raise the version.
    atlas_->glyph(U'Q', 32);
    EXPECT_GT(atlas_->version(), version);
    EXPECT_GT(atlas_->advance(U'W', 48), atlas_->advance(U'W', 12));
}

TEST_F(FontAtlasTest, SpacesAdvanceWithoutPixelsAndUnknownPointsStillAdvance) {
    const FontAtlas::Glyph& space = atlas_->glyph(U' ', 20);
    EXPECT_GT(space.advance, 0.0f);
    EXPECT_EQ(space.width, 0.0f);
    const FontAtlas::Glyph& unknown = atlas_->glyph(U'\U0010FFFD', 20);
    EXPECT_FALSE(unknown.found);
    // The fallback advance is half the size asked for: 20 gives 10.
    EXPECT_FLOAT_EQ(unknown.advance, 10.0f);
}

TEST(FontAtlasMissing, UnreadableFontsAreSkipped) {
    FontAtlas atlas({"/nonexistent/font.ttf"});
    EXPECT_EQ(atlas.fontCount(), 0u);
    EXPECT_FALSE(atlas.glyph(U'A', 16).found);
}

}  // namespace
}  // namespace engine
