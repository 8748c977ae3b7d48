// Filling a format, left to right: a doubled brace gives one brace; "{" + decimal digits + "}"
// gives that argument; any other brace is copied as written and marks the format faulty.
#include "localisation/text_format.hpp"

std::string FormatNumbered(std::string_view format, const std::vector<std::string>& arguments,
                           bool& faulty) {
    faulty = false;
    std::string out;
    out.reserve(format.size());
    std::size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if ((c == '{' || c == '}') && at + 1 < format.size() && format[at + 1] == c) {
            out += c;
            at += 2;
            continue;
        }
        if (c == '}') {
            faulty = true;
            out += c;
            ++at;
            continue;
        }
        if (c != '{') {
            out += c;
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        std::size_t index = 0;
        bool overflow = false;
        while (end < format.size() && format[end] >= '0' && format[end] <= '9') {
            overflow = overflow || index > arguments.size();
            index = index * 10 + static_cast<std::size_t>(format[end] - '0');
            ++end;
        }
        const bool closed = end > at + 1 && end < format.size() && format[end] == '}';
        if (closed && !overflow && index < arguments.size()) {
            out += arguments[index];
            at = end + 1;
        } else {
            faulty = true;
            out += c;
            ++at;
        }
    }
    return out;
}
