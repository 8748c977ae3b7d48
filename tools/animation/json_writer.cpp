/*
 * Lays out Json values as readable text and writes them to files. format() starts the recursive
 * write() at depth 0; write() first renders a value on one line through inline_() and breaks it up
 * only when that line is too long. Floats go through number() on the way, which keeps them short.
 */
#include "json_writer.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace animation_tool {

namespace {

// Measured without the key in front or the comma behind, so a finished line can run slightly over.
constexpr std::size_t LINE = 100;

std::string number(double value) {
    if (value == 0.0) {
        return "0";
    }
    // A whole float loses its decimals, so 1.0 is written as 1. The bound keeps the cast well
    // inside the range of long long.
    if (std::floor(value) == value && std::fabs(value) < 1e9) {
        return std::to_string(static_cast<long long>(value));
    }
    char text[32];
    // Six significant digits: 0.123456789 becomes 0.123457.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool isScalar(const Json& value) {
    return !value.is_object() && !value.is_array();
}

// A list of scalars, or of lists of scalars: packed rather than spread out.
bool isPackable(const Json& value) {
    // Looks two levels deep only: [[1, 2], 3] passes, while an object or a third level of lists
    // fails.
    if (!value.is_array()) {
        return false;
    }
    for (const Json& item : value) {
        if (isScalar(item)) {
            continue;
        }
        if (!item.is_array()) {
            return false;
        }
        for (const Json& inner : item) {
            if (!isScalar(inner)) {
                return false;
            }
        }
    }
    return true;
}

// Only floats need number(); integers, strings and booleans go through dump(), which also quotes
// and escapes.
std::string inline_(const Json& value) {
    if (value.is_number_float()) {
        return number(value.get<double>());
    }
    if (value.is_array()) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            text += (i ? ", " : "") + inline_(value[i]);
        }
        return text + "]";
    }
    if (value.is_object()) {
        std::string text = "{";
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            text += (first ? "" : ", ") + Json(key).dump() + ": " + inline_(item);
            first = false;
        }
        return text + "}";
    }
    return value.dump();
}

// The caller has already written the indentation or the key, so the text starts right at the end
// of out.
void write(const Json& value, std::string& out, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string flat = inline_(value);
    // A scalar cannot be split, so it is written whatever its length.
    if (isScalar(value) || flat.size() + indent.size() <= LINE) {
        out += flat;
        return;
    }
    if (isPackable(value)) {
        out += "[\n" + inner;
        std::size_t column = inner.size();
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string item = inline_(value[i]) + (i + 1 < value.size() ? "," : "");
            // The extra 1 is the space before the item: at column 95 a six-character item would
            // reach 102 and wraps. The first test keeps an overlong item from leaving an empty
            // line when it comes first.
            if (column > inner.size() && column + 1 + item.size() > LINE) {
                out += "\n" + inner;
                column = inner.size();
            } else if (column > inner.size()) {
                out += " ";
                ++column;
            }
            out += item;
            column += item.size();
        }
        out += "\n" + indent + "]";
        return;
    }
    if (value.is_array()) {
        out += "[\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            out += inner;
            write(value[i], out, depth + 1);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += indent + "]";
        return;
    }
    out += "{\n";
    std::size_t index = 0;
    for (const auto& [key, item] : value.items()) {
        out += inner + Json(key).dump() + ": ";
        write(item, out, depth + 1);
        out += ++index < value.size() ? ",\n" : "\n";
    }
    out += indent + "}";
}

}  // namespace

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double result = std::round(value * scale) / scale;
    // -0.0 compares equal to 0.0, so rounded(-0.00004, 4), which rounds -0.4 to -0, comes back as
    // plain 0.
    return result == 0.0 ? 0.0 : result;
}

std::string format(const Json& value) {
    std::string out;
    write(value, out, 0);
    return out + "\n";
}

void writeFile(const std::filesystem::path& file, const Json& value) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as a single newline on every platform, so the output is the same
    // everywhere.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << format(value);
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace animation_tool
