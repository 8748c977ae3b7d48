// Replacing bracketed keys: one pass from left to right. At each "[" the scanner reads a run of
// word characters (letters and digits of any script, nonspacing marks, the underscore) and white
// space, decoding UTF-8 as it goes; when the run ends at "]" the brackets and the run are
// replaced by the run's text, and scanning goes on after the inserted text, which is never
// scanned again. A run that ends anywhere else (other punctuation, ill-formed bytes, the end of
// the text) is left as written and scanning resumes at the character that ended it, so each byte
// is read a bounded number of times and the bytes that are not replaced are copied unchanged.
#include "engine/core/unicode.hpp"
#include "localisation/localizator.hpp"

namespace {
// Bytes of the key character at `at`, or 0 where the run ends.
std::size_t keyCharacterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        const bool ascii = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '_' || byte == ' ' ||
                           (byte >= '\t' && byte <= '\r');
        return ascii ? 1 : 0;
    }
    const engine::unicode::CodePoint point = engine::unicode::decodeUtf8At(text, at);
    const bool key = point.wellFormed && (engine::unicode::isWordCharacter(point.code) ||
                                          engine::unicode::isWhiteSpace(point.code));
    return key ? point.length : 0;
}
}  // namespace

std::string Localizator::Localize(std::string_view source) {
    std::string result;
    result.reserve(source.size());
    std::size_t at = 0;
    while (at < source.size()) {
        if (source[at] != '[') {
            result += source[at++];
            continue;
        }
        std::size_t end = at + 1;
        while (end < source.size()) {
            const std::size_t length = keyCharacterAt(source, end);
            if (length == 0) {
                break;
            }
            end += length;
        }
        if (end < source.size() && source[end] == ']') {
            result += GetString(source.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            result.append(source.substr(at, end - at));
            at = end;
        }
    }
    return result;
}
