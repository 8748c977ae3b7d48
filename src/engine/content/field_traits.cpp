/*
 * Reads colours from their text, array or object form and resolves template paths for fields. Bad
 * input leaves through LoadScope::fail, which throws, so the output is assigned only once a value
 * has been read whole.
 */
#include "engine/content/field_traits.hpp"

#include <cctype>

#include "engine/content/resources.hpp"

namespace engine {

namespace {
// Gives 0 to 15, or -1 for a character that is not a hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}
}  // namespace

void FieldTraits<Color>::read(const nlohmann::json& value, Color& out, LoadScope& scope) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            // Alpha stays 1 when the text has only six digits.
            float channels[4] = {1, 1, 1, 1};
            bool valid = true;
            // Takes two digits per channel: three rounds for 7 characters, four for 9. "#FF8000"
            // gives 1, about 0.502, 0 and alpha 1.
            for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
                const int high = hexDigit(text[1 + i * 2]);
                const int low = hexDigit(text[2 + i * 2]);
                valid = valid && high >= 0 && low >= 0;
                channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
            }
            if (valid) {
                out = {channels[0], channels[1], channels[2], channels[3]};
                return;
            }
        }
        scope.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + text + "\"");
    }
    if (value.is_array() && value.size() == 3) {
        float rgb[3];
        detail::readFloats(value, rgb, {"r", "g", "b"}, scope);
        out = {rgb[0], rgb[1], rgb[2], 1.0f};
        return;
    }
    // Everything else must supply four channels, so an object needs "a" as well.
    float rgba[4];
    detail::readFloats(value, rgba, {"r", "g", "b", "a"}, scope);
    out = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Passes this scope to the nested load; if that fails, take abandons this file too.
std::shared_ptr<const ObjectTemplate> resolveTemplateForField(LoadScope& scope,
                                                              const std::string& path) {
    return LoadScope::take(scope.resources().loadTemplate(path, &scope));
}

}  // namespace engine
