/*
 * Provides a small colour value with named constants, blending and channel-wise tinting. Nothing
 * here clamps a channel, so results can leave 0..1.
 */
#pragma once

#include <ostream>

namespace engine {

// Linear RGBA, each channel 0..1 (values above 1 are allowed for glowing colours).
struct Color {
    // The defaults give opaque white, which leaves the other colour unchanged in operator*.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // Transparent black, so a lerp from here to white passes through half-transparent grey (0.5,
    // 0.5, 0.5, 0.5).
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Slightly warmer than pure (1, 1, 0).
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }

    // t clamped to 0..1.
    static constexpr Color lerp(Color from, Color to, float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

    friend constexpr bool operator==(Color, Color) = default;
    // Multiplies alpha as well: (1, 0.5, 0, 1) * (0.5, 0.5, 1, 0.5) gives (0.5, 0.25, 0, 0.5).
    friend constexpr Color operator*(Color c, Color d) {
        return {c.r * d.r, c.g * d.g, c.b * d.b, c.a * d.a};
    }
    friend std::ostream& operator<<(std::ostream& out, Color c) {
        return out << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    }
};

}  // namespace engine
