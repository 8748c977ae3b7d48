/*
 * Checks the table that turns SDL scancodes into the engine's keys, including codes that have no
 * key and must give an empty result.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/app/desktop_runner.hpp"

namespace engine {
namespace {

TEST(DesktopKeys, ScancodesMapOntoTheGamesKeys) {
    struct Case {
        int scancode;
        std::optional<Key> key;
    };
    // SDL numbers the zero after the nine, both in the digit row and on the keypad, so the zeros
    // check that the mapping does not assume 0 comes before 1.
    const Case cases[] = {
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_KP_9, Key::Numpad9},
        {SDL_SCANCODE_KP_0, Key::Numpad0},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
        {SDL_SCANCODE_F13, std::nullopt},
        {SDL_SCANCODE_UNKNOWN, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyForScancode(c.scancode), c.key) << "scancode " << c.scancode;
    }
}

}  // namespace
}  // namespace engine
