// Case mapping: each code point is looked up in a few ranges (ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and its supplement, full-width Latin) where upper and lower case sit at a fixed
// distance or alternate; the text is decoded, mapped and encoded again.
#include "localisation/text_case.hpp"

#include "engine/ui/text.hpp"

namespace TextCase {

namespace {
// Ranges where an upper-case letter at an even (or odd) code point has its lower case right after.
struct Alternating {
    // Both ends belong to the range. upperEven tells which parity holds the capitals: true for
    // 0x0100/0x0101, false for 0x0139/0x013A.
    char32_t first;
    char32_t last;
    bool upperEven;
};
// The gaps matter: 0x0130, 0x0131, 0x0178, 0x017F, 0x04C0 and 0x04CF have partners that are not
// their neighbours, so ToUpper and ToLower map them one by one. Inside a range they would be
// shifted to the wrong letter.
constexpr Alternating ALTERNATING[] = {
    {0x0100, 0x012F, true}, {0x0132, 0x0137, true},  {0x0139, 0x0148, false},
    {0x014A, 0x0177, true}, {0x0179, 0x017E, false}, {0x0460, 0x0481, true},
    {0x048A, 0x04BF, true}, {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true},
};

const Alternating* alternatingRange(char32_t c) {
    for (const Alternating& range : ALTERNATING) {
        if (c >= range.first && c <= range.last) {
            return &range;
        }
    }
    return nullptr;
}

// Expects c to lie inside the range. 0x013A is even while its range has upperEven false, so it is
// lower case and ToUpper steps back to 0x0139.
bool isUpperInRange(const Alternating& range, char32_t c) {
    return ((c % 2) == 0) == range.upperEven;
}

// Appends c as one to four UTF-8 bytes, the lead byte carrying the top bits and each following
// byte six more. 0x410 becomes 0xD0 0x90: 0x410 >> 6 is 0x10, and the low six bits are 0x10.
void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <class Map>
std::string mapText(std::string_view text, Map map) {
    std::string out;
    // Only a first guess: a result can outgrow its source, as when a malformed byte comes back as
    // the three bytes of U+FFFD.
    out.reserve(text.size());
    for (char32_t c : engine::Text::decodeUtf8(text)) {
        encode(map(c), out);
    }
    return out;
}
}  // namespace

char32_t ToUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') {
        return c - 0x20;
    }
    if (c < 0x80) {
        return c;
    }
    // 0xF7 is the division sign; shifting it would give the multiplication sign 0xD7. Sharp s,
    // 0xDF, lies below the range and stays as it is.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c == 0x131) {
        return 'I';  // dotless i
    }
    if (c == 0x17F) {
        return 'S';  // long s
    }
    if (const Alternating* range = alternatingRange(c)) {
        return isUpperInRange(*range, c) ? c : c - 1;
    }
    // Final sigma minus 0x20 would be 0x3A2, which is no letter, so both small sigmas share the
    // capital 0x3A3. ToLower turns that into 0x3C3, so a final sigma does not survive the round
    // trip.
    if (c >= 0x3B1 && c <= 0x3C9) {
        return c == 0x3C2 ? 0x3A3 : c - 0x20;  // final sigma
    }
    switch (c) {
        case 0x3AC:
            return 0x386;
        case 0x3AD:
            return 0x388;
        case 0x3AE:
            return 0x389;
        case 0x3AF:
            return 0x38A;
        case 0x3CC:
            return 0x38C;
        case 0x3CD:
            return 0x38E;
        case 0x3CE:
            return 0x38F;
        case 0x4CF:
            return 0x4C0;
        default:
            break;
    }
    if (c >= 0x430 && c <= 0x44F) {
        return c - 0x20;
    }
    if (c >= 0x450 && c <= 0x45F) {
        return c - 0x50;
    }
    if (c >= 0xFF41 && c <= 0xFF5A) {
        return c - 0x20;
    }
    return c;
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c + 0x20;
    }
    if (c < 0x80) {
        return c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (c == 0x130) {
        return 'i';  // dotted capital I
    }
    if (const Alternating* range = alternatingRange(c)) {
        return isUpperInRange(*range, c) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        return c + 0x20;
    }
    switch (c) {
        case 0x386:
            return 0x3AC;
        case 0x388:
            return 0x3AD;
        case 0x389:
            return 0x3AE;
        case 0x38A:
            return 0x3AF;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
            return 0x3CD;
        case 0x38F:
            return 0x3CE;
        case 0x4C0:
            return 0x4CF;
        default:
            break;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c >= 0xFF21 && c <= 0xFF3A) {
        return c + 0x20;
    }
    return c;
}

std::string ToUpper(std::string_view text) {
    // The lambda picks the code point overload; the bare name ToUpper would be ambiguous as a
    // template argument.
    return mapText(text, [](char32_t c) { return ToUpper(c); });
}

std::string ToLower(std::string_view text) {
    return mapText(text, [](char32_t c) { return ToLower(c); });
}

// The flag is spent on the first code point, letter or not: "hELLO wORLD" gives "Hello world",
// while "(hELLO" gives "(hello".
std::string Capitalize(std::string_view text) {
    bool first = true;
    return mapText(text, [&first](char32_t c) {
        const char32_t mapped = first ? ToUpper(c) : ToLower(c);
        first = false;
        return mapped;
    });
}

}  // namespace TextCase
