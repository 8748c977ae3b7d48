/*
 * Decodes single UTF-8 sequences and sorts code points into word characters and white space by
 * their ICU general category. The functions share no state; the length a decode returns is the
 * step to the next position in the text.
 */
#include "engine/core/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace engine::unicode {

CodePoint decodeUtf8At(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return {};
    }
    // ICU counts in int32_t: a longer text is read through a window that holds any sequence.
    const std::size_t window = std::min<std::size_t>(text.size() - at, 4);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + at);
    std::int32_t i = 0;
    UChar32 code = 0;
    // U8_NEXT moves i past the sequence, or past its ill-formed part, and makes the code negative
    // on failure, so i is the length to return in both cases.
    U8_NEXT(bytes, i, static_cast<std::int32_t>(window), code);
    if (code < 0) {
        return {0xFFFD, static_cast<std::size_t>(i), false};
    }
    return {static_cast<char32_t>(code), static_cast<std::size_t>(i), true};
}

bool isWordCharacter(char32_t code) {
    // Tested before the cast, as a large char32_t would turn negative in the signed UChar32.
    if (code > 0x10FFFF) {
        return false;
    }
    switch (u_charType(static_cast<UChar32>(code))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_NON_SPACING_MARK:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_CONNECTOR_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

bool isWhiteSpace(char32_t code) {
    // Tab to carriage return and U+0085 have the category of control characters, so the switch
    // below would miss them.
    if ((code >= U'\t' && code <= U'\r') || code == U' ' || code == 0x85) {
        return true;
    }
    if (code > 0x10FFFF) {
        return false;
    }
    switch (u_charType(static_cast<UChar32>(code))) {
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

}  // namespace engine::unicode
