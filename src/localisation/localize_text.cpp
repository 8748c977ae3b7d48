// Replacing bracketed keys: one pass from left to right. At each "[" the scanner reads a run of
// word characters (ASCII letters, digits, underscore) and white space; when the run ends at "]"
// the brackets and the run are replaced by the run's text, and scanning goes on after the
// inserted text, which is never scanned again. A run that ends anywhere else is left as written
// and scanning resumes at the character that ended it, so each character is read once.
#include "localisation/localizator.hpp"

namespace {
bool isKeyCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == ' ' || (u >= '\t' && u <= '\r');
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
        while (end < source.size() && isKeyCharacter(source[end])) {
            ++end;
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
