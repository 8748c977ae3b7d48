#include "engine/core/json_text.hpp"

#include <string>

namespace engine {

namespace {
// Thrown from the parser's callback, which sees each value's depth as it opens, so a deep file
// stops at the first level too many instead of being read whole.
struct TooDeep {};
}  // namespace

Result<nlohmann::json> parseJsonText(std::string_view text, int maxDepth) {
    const auto limitDepth = [maxDepth](int depth, nlohmann::json::parse_event_t event,
                                       nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return nlohmann::json::parse(text, limitDepth);
    } catch (const TooDeep&) {
        return Error{"nested deeper than " + std::to_string(maxDepth) + " levels"};
    } catch (const nlohmann::json::exception& error) {
        return Error{error.what()};
    }
}

}  // namespace engine
