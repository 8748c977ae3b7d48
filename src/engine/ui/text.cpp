/*
 * Turns UTF-8 text into the lines that a rect can show. Text is split into paragraphs and decoded
 * into glyphs that remember their byte offsets, then filled greedily into lines using widths from
 * the caller's advance function. Lines are cut from the original bytes by those offsets, not
 * encoded again. lines() chooses between wrapping and whole paragraphs and finally drops the lines
 * that do not fit the height.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;

// One code point and the half-open byte range it came from. A malformed byte gets a range of its
// own, so text cut by these offsets keeps it unchanged.
struct Glyph {
    char32_t code;
    std::size_t begin;  // byte offset
    std::size_t end;
};

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// One code point at `at`; malformed input gives U+FFFD for its first byte.
Glyph decodeOne(std::string_view text, std::size_t at) {
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut short at the
    // end of the text fails the normal check below.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i])
                               : static_cast<unsigned char>(0);
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, at, at + 1};
    }
    int extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms. They fall through
    // to the replacement, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return {REPLACEMENT, at, at + 1};
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        // Only the second byte has the narrowed range. The bytes E2 82 41 fail at the third, and
        // decoding resumes at 82, giving two replacements and then the letter A.
        if (!(i == 1 ? isContinuation(next, low, high) : isContinuation(next))) {
            return {REPLACEMENT, at, at + 1};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    return {code, at, at + 1 + static_cast<std::size_t>(extra)};
}

std::vector<Glyph> decodeGlyphs(std::string_view text) {
    std::vector<Glyph> glyphs;
    for (std::size_t at = 0; at < text.size();) {
        glyphs.push_back(decodeOne(text, at));
        at = glyphs.back().end;
    }
    return glyphs;
}

// The views point into the given text, which must outlive them. Empty text gives one empty
// paragraph, and a final newline adds an empty one after it. A carriage return before the newline
// is dropped.
std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        std::string_view part =
            text.substr(begin, end == std::string_view::npos ? end : end - begin);
        if (!part.empty() && part.back() == '\r') {
            part.remove_suffix(1);
        }
        parts.push_back(part);
        if (end == std::string_view::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

// Works on glyph indices, with the current line as the half-open range from lineBegin to lineEnd.
// The spaces at a break belong to neither line.
void wrapParagraph(std::string_view paragraph, float width, const Text::GlyphAdvance& advance,
                   std::vector<std::string>& lines) {
    const std::vector<Glyph> glyphs = decodeGlyphs(paragraph);
    // An empty paragraph still takes up a line, so blank lines in the text are kept.
    if (glyphs.empty()) {
        lines.emplace_back();
        return;
    }
    const auto span = [&](std::size_t from, std::size_t to) {
        return std::string(
            paragraph.substr(glyphs[from].begin, glyphs[to - 1].end - glyphs[from].begin));
    };
    std::size_t lineBegin = 0;  // glyph indices of the line being filled
    std::size_t lineEnd = 0;
    float lineWidth = 0.0f;
    std::size_t i = 0;
    // Leading spaces of a paragraph are indentation and stay with its first word.
    while (i < glyphs.size() && glyphs[i].code == U' ') {
        ++i;
    }
    // The first word starts at 0 while i already stands behind the indentation, so the search for
    // its end skips the leading spaces and the word includes them.
    std::size_t wordBegin = 0;
    while (wordBegin < glyphs.size()) {
        std::size_t wordEnd = i;
        while (wordEnd < glyphs.size() && glyphs[wordEnd].code != U' ') {
            ++wordEnd;
        }
        float wordWidth = 0.0f;
        for (std::size_t k = wordBegin; k < wordEnd; ++k) {
            wordWidth += advance(glyphs[k].code);
        }
        float gapWidth = 0.0f;
        // The gap counts only when the line already holds something.
        for (std::size_t k = lineEnd; k < wordBegin && lineEnd > lineBegin; ++k) {
            gapWidth += advance(glyphs[k].code);
        }
        // With a width of 10 and glyphs 1 wide, "hello big world" fills 5, then 5 + 1 + 3 = 9;
        // "world" would need 15 and starts a new line.
        if (lineEnd > lineBegin && lineWidth + gapWidth + wordWidth <= width) {
            lineEnd = wordEnd;
            lineWidth += gapWidth + wordWidth;
        } else {
            if (lineEnd > lineBegin) {
                lines.push_back(span(lineBegin, lineEnd));
            }
            lineBegin = wordBegin;
            lineEnd = wordBegin;
            lineWidth = 0.0f;
            // A word wider than the line is cut where it stops fitting, one glyph at least.
            for (std::size_t k = wordBegin; k < wordEnd; ++k) {
                const float glyphWidth = advance(glyphs[k].code);
                // At a width of 4, a word of ten such glyphs gives lines of 4 and 4, and the last
                // 2 stay open for the next word to join. The test for a non-empty line lets a
                // glyph wider than the whole width through on its own.
                if (lineEnd > lineBegin && lineWidth + glyphWidth > width) {
                    lines.push_back(span(lineBegin, lineEnd));
                    lineBegin = k;
                    lineWidth = 0.0f;
                }
                lineEnd = k + 1;
                lineWidth += glyphWidth;
            }
        }
        // Spaces at the end of the paragraph take the index to the end and stop the loop, so they
        // are not shown.
        std::size_t next = wordEnd;
        while (next < glyphs.size() && glyphs[next].code == U' ') {
            ++next;
        }
        wordBegin = next;
        i = next;
    }
    if (lineEnd > lineBegin) {
        lines.push_back(span(lineBegin, lineEnd));
    } else {
        lines.emplace_back();
    }
}
}  // namespace

void Text::setFontSize(int size) {
    fontSize_ = std::max(size, 1);
}

std::vector<std::string> Text::lines(const GlyphAdvance& advance) const {
    const RectTransform* rect = rectTransform();
    const Rect area = rect ? rect->rect() : Rect{};
    std::vector<std::string> result;
    if (horizontalOverflow_ == HorizontalOverflow::Wrap) {
        result = wrap(text_, area.width, advance);
    } else {
        // Without wrapping each paragraph is one line, however wide, and advance is not called.
        for (std::string_view paragraph : paragraphs(text_)) {
            result.emplace_back(paragraph);
        }
    }
    const float lineHeight = static_cast<float>(fontSize_) * lineSpacing_;
    // The test for a positive line height protects the division. With a height of 60 and lines of
    // 20, three lines are kept and later ones are dropped from the end; a negative height keeps
    // none.
    if (verticalOverflow_ == VerticalOverflow::Truncate && lineHeight > 0.0f) {
        // A little slack, so that a rect sized to exactly n lines holds n.
        const auto fitting =
            static_cast<std::size_t>(std::max(0.0f, std::floor(area.height / lineHeight + 1e-4f)));
        if (result.size() > fitting) {
            result.resize(fitting);
        }
    }
    return result;
}

std::vector<std::string> Text::wrap(std::string_view text, float width,
                                    const GlyphAdvance& advance) {
    std::vector<std::string> lines;
    for (std::string_view paragraph : paragraphs(text)) {
        wrapParagraph(paragraph, width, advance, lines);
    }
    return lines;
}

// Each malformed byte contributes one U+FFFD, so the result can be longer than the number of
// characters intended.
std::u32string Text::decodeUtf8(std::string_view text) {
    std::u32string codes;
    for (const Glyph& glyph : decodeGlyphs(text)) {
        codes.push_back(glyph.code);
    }
    return codes;
}

}  // namespace engine
