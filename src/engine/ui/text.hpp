#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label: a UTF-8 string set in a font at a size and colour, aligned and wrapped in the
// rect. Glyphs come with the renderer; line breaking is here, against any glyph metrics.
class Text : public Graphic {
  public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };
    // Width of a character in canvas units, as the font at this size sets it.
    using GlyphAdvance = std::function<float(char32_t)>;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& fontPath() const { return fontPath_; }  // resource path of the font
    void setFontPath(std::string path) { fontPath_ = std::move(path); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);  // at least 1
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor alignment) { alignment_ = alignment; }
    HorizontalOverflow horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalOverflow overflow) { horizontalOverflow_ = overflow; }
    VerticalOverflow verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalOverflow overflow) { verticalOverflow_ = overflow; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing) { lineSpacing_ = spacing; }

    // The label's lines as they fit its rect: wrapped at its width unless it overflows
    // horizontally, and cut to the lines its height holds (fontSize * lineSpacing each) unless it
    // overflows vertically.
    std::vector<std::string> lines(const GlyphAdvance& advance) const;

    // Breaks text into lines no wider than `width`: at line feeds, then between words, and inside
    // a word only when the word alone is too wide. Spaces at a break are dropped.
    static std::vector<std::string> wrap(std::string_view text, float width,
                                         const GlyphAdvance& advance);
    // The code points of a UTF-8 string; each malformed byte reads as U+FFFD.
    static std::u32string decodeUtf8(std::string_view text);

  private:
    std::string text_;
    std::string fontPath_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow_ = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow_ = VerticalOverflow::Truncate;
    float lineSpacing_ = 1.0f;
};

}  // namespace engine
