/*
 * Checks what images and text labels would show, by looking at the outlines and line lists they
 * compute instead of at drawn pixels. Image outlines are judged by two small geometry helpers, one
 * for how much is visible and one for which part, since a wrong sweep direction can leave the area
 * unchanged. Text is measured with a fixed width per code point, so the expected line breaks can
 * be counted by hand. Wrapping and decoding are called as static functions, while the label tests
 * add the limits of a real rect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

// Shoelace formula: sums the cross products of neighbouring corners and halves the total. For a
// centred 100 x 100 square each of the four edges adds 5000, so 20000 / 2 = 10000. The absolute
// value makes the winding irrelevant, and an empty polygon gives 0.
float area(const std::vector<Vector2>& polygon) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

// Even-odd test: counts the edges crossed by a ray going right from the point, where an odd count
// means inside. For a strip from x = -50 to -20, the point (-40, 0) crosses one edge and is
// inside, while (-10, 0) crosses none. It also works for the concave outline of a three-quarter
// sweep.
bool contains(const std::vector<Vector2>& polygon, Vector2 p) {
    bool inside = false;
    // The index j trails i, starting at the last corner so that the closing edge is included. With
    // no corners the subtraction wraps round, but the loop ends before j is used.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[j];
        // The first comparison accepts only edges with one end above the point and one not, so the
        // heights differ and the division after it cannot be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

using ImageTest = UiTest;

TEST_F(ImageTest, AFilledImageShowsThePartItsFillMethodSweeps) {
    using Method = Image::FillMethod;
    struct Case {
        const char* name;
        Image::Type type;
        Method method;
        int origin;
        bool clockwise;
        float amount;
        float area;             // of a 100 x 100 rect
        Vector2 shown, hidden;  // local points, the pivot at the centre
    };
    const Image::Type filled = Image::Type::Filled;
    // Areas follow from the amount, as in 0.3 * 10000 = 3000, and the eighth from the top is the
    // triangle of 50 * 50 / 2 = 1250. The clockwise and anticlockwise quarters have equal areas
    // and differ only in their swapped points. For outlines covering the whole rect, the hidden
    // point lies outside it.
    const Case cases[] = {
        {"simple ignores the fill",
         Image::Type::Simple,
         Method::Horizontal,
         0,
         true,
         0.3f,
         10000,
         {45, 45},
         {1000, 0}},
        {"horizontal from the left",
         filled,
         Method::Horizontal,
         0,
         true,
         0.3f,
         3000,
         {-40, 0},
         {-10, 0}},
        {"horizontal from the right",
         filled,
         Method::Horizontal,
         1,
         true,
         0.3f,
         3000,
         {40, 0},
         {-40, 0}},
        {"vertical from the top", filled, Method::Vertical, 1, true, 0.25f, 2500, {0, 40}, {0, 0}},
        {"radial 360 from the bottom, clockwise",
         filled,
         Method::Radial360,
         0,
         true,
         0.25f,
         2500,
         {-25, -25},
         {25, -25}},
        {"radial 360 from the bottom, anticlockwise",
         filled,
         Method::Radial360,
         0,
         false,
         0.25f,
         2500,
         {25, -25},
         {-25, -25}},
        {"radial 360 from the top, an eighth",
         filled,
         Method::Radial360,
         2,
         true,
         0.125f,
         1250,
         {10, 40},
         {-10, 40}},
        {"radial 360, three quarters",
         filled,
         Method::Radial360,
         0,
         true,
         0.75f,
         7500,
         {-25, 25},
         {25, -25}},
        {"radial 180 round the bottom edge",
         filled,
         Method::Radial180,
         0,
         true,
         0.5f,
         5000,
         {-25, 0},
         {25, 0}},
        {"radial 90 round the bottom left corner",
         filled,
         Method::Radial90,
         0,
         true,
         0.5f,
         5000,
         {-40, 40},
         {40, -40}},
        {"full radial", filled, Method::Radial360, 3, true, 1.0f, 10000, {45, -45}, {60, 0}},
        {"empty", filled, Method::Radial360, 0, true, 0.0f, 0, {1000, 1000}, {0, 0}},
    };
    Canvas& canvas = makeCanvas();
    auto& image = makeElement<Image>(canvas.object(), "Dial", {}, {100, 100});
    for (const Case& c : cases) {
        // One image serves all the cases, so every fill setting is assigned each time and nothing
        // carries over from the case before.
        image.setType(c.type);
        image.setFillMethod(c.method);
        image.setFillOrigin(c.origin);
        image.setFillClockwise(c.clockwise);
        image.setFillAmount(c.amount);
        const std::vector<Vector2> outline = image.visibleOutline();
        EXPECT_NEAR(area(outline), c.area, 0.5f) << c.name;
        // An empty outline has no point to show, so the `shown` entry of that case is only a
        // filler and is skipped.
        if (c.area > 0) {
            EXPECT_TRUE(contains(outline, c.shown)) << c.name;
        }
        EXPECT_FALSE(contains(outline, c.hidden)) << c.name;
    }
}

TEST_F(ImageTest, FillAmountStaysWithinZeroAndOne) {
    Canvas& canvas = makeCanvas();
    auto& image = makeElement<Image>(canvas.object(), "Bar", {}, {100, 10});
    // Both setters go out of range on purpose: the stored amount is held to the nearer end, not
    // rejected.
    image.setFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.setFillAmount(-0.5f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
}

TEST_F(ImageTest, NativeSizeIsTheSpritesPixelSize) {
    Canvas& canvas = makeCanvas();
    auto& image = makeElement<Image>(canvas.object(), "Icon", {}, {10, 10});
    auto sprite = std::make_shared<Sprite>();
    sprite->texturePath = "Textures/icons";
    // Left, bottom, width and height within the texture. The expected size is the last two, 48 x
    // 32, so the offset of 64 must not leak into it.
    sprite->rect = {64, 0, 48, 32};
    image.setSprite({"", sprite});
    image.setNativeSize();
    EXPECT_EQ(image.rectTransform()->size(), (Vector2{48, 32}));
}

// Every glyph ten units wide; lines a hundred units wide hold ten.
float tenUnits(char32_t) {
    return 10.0f;
}

TEST(TextTest, WrapsBetweenWordsAndCountsCodePointsNotBytes) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines expected;
    };
    // At ten units each, ten code points fill a line exactly, and an eleventh starts a new one.
    // The space at a break and trailing spaces are dropped, but leading ones count. A word of
    // fifteen letters is split at ten, and empty text still gives one line. The Cyrillic case has
    // ten code points in 19 bytes, so counting bytes would wrap it.
    const Case cases[] = {
        {"hello world", {"hello", "world"}},
        {"a b c", {"a b c"}},
        {"exact fits", {"exact fits"}},
        {"abcdefghijklmno", {"abcdefghij", "klmno"}},
        {"one two\nthree", {"one two", "three"}},
        {"crlf\r\nends", {"crlf", "ends"}},
        {"", {""}},
        {"  indented text here", {"  indented", "text here"}},
        {"trailing   ", {"trailing"}},
        {"Привет мир", {"Привет мир"}},
        {"日本語のテキストです。", {"日本語のテキストです", "。"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::wrap(c.text, 100.0f, tenUnits), c.expected) << c.text;
    }
}

TEST(TextTest, MalformedUtf8ReadsAsReplacementCharacters) {
    constexpr char32_t X = 0xFFFD;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // A lone lead byte gives one replacement. In the overlong, surrogate and out-of-range cases
    // the second byte is not allowed after the first, so each byte is replaced separately. The
    // stray byte's literal is split because b is a hex digit and would otherwise be read as part
    // of the escape.
    const Case cases[] = {
        {"ascii", "A", U"A"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"truncated", "\xC3", {X}},
        {"overlong", "\xE0\x80\x80", {X, X, X}},
        {"surrogate", "\xED\xA0\x80", {X, X, X}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {X, X, X, X}},
        {"stray byte",
         "a\xFF"
         "b",
         {U'a', X, U'b'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::decodeUtf8(c.bytes), c.expected) << c.name;
    }
}

using TextLabelTest = UiTest;

TEST_F(TextLabelTest, LinesFitTheRectUnlessTheyOverflow) {
    Canvas& canvas = makeCanvas();
    auto& label = makeElement<Text>(canvas.object(), "Label", {}, {100, 30});
    label.setText("one two three four five six");
    label.setFontSize(14);  // two lines of 14 fit in 30
    using Lines = std::vector<std::string>;
    // "one two three" would need 13 places, so it breaks after "two", while "three four" fits in
    // exactly 10. The third line is cut, since three lines of 14 need 42 units and the rect has
    // 30.
    EXPECT_EQ(label.lines(tenUnits), (Lines{"one two", "three four"}));
    label.setVerticalOverflow(Text::VerticalOverflow::Overflow);
    EXPECT_EQ(label.lines(tenUnits), (Lines{"one two", "three four", "five six"}));
    // Vertical overflow is still on from the step above. Letting the text run past the sides as
    // well turns wrapping off, so all the words stay on one line.
    label.setHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    EXPECT_EQ(label.lines(tenUnits), (Lines{"one two three four five six"}));
}

}  // namespace
}  // namespace engine::testing
