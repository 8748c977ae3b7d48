#pragma once

#include <string>
#include <string_view>
#include <vector>

// A format with numbered placeholders: "{0}" is the first argument, "{{" and "}}" are literal
// braces. A placeholder that names no argument, or a brace that opens or closes nothing, stays as
// written; `faulty` is then set so the caller can report the format once.
std::string FormatNumbered(std::string_view format, const std::vector<std::string>& arguments,
                           bool& faulty);
