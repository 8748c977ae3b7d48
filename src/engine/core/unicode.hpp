#pragma once

// Unicode facts for text from outside the program, over ICU: one code point of UTF-8 at a time
// (ill-formed bytes are reported, never read past the text) and the character classes that
// regular expressions call \w and \s.

#include <cstddef>
#include <string_view>

namespace engine::unicode {

struct CodePoint {
    char32_t code = 0;       // U+FFFD where the bytes are not well-formed UTF-8
    std::size_t length = 0;  // bytes taken: the sequence, or its ill-formed part (at least 1)
    bool wellFormed = false;
};

// The code point that starts at byte `at` (< text.size()). Overlong forms, surrogates, values
// past U+10FFFF and cut sequences are ill-formed.
CodePoint decodeUtf8At(std::string_view text, std::size_t at);

// A word character: a letter of any script, a nonspacing mark (the accent of a decomposed "é"),
// a decimal digit of any script or connector punctuation such as the underscore.
bool isWordCharacter(char32_t code);

// White space: tab to carriage return, U+0085 and the space, line and paragraph separators.
bool isWhiteSpace(char32_t code);

}  // namespace engine::unicode
