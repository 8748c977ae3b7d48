#pragma once

#include <string>
#include <string_view>

// Letter case of UTF-8 texts, code point by code point: Latin (with its accented letters),
// Greek and Cyrillic change case; scripts without case (Chinese, Japanese, Korean) and anything
// else stay as they are. A malformed byte reads as U+FFFD.
namespace TextCase {

char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// Lower case with the first character in upper case; an empty text stays empty.
std::string Capitalize(std::string_view text);

}  // namespace TextCase
