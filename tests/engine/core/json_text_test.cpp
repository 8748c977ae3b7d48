/*
 * Feeds parseJsonText malformed and deeply nested text and checks that a failure comes back as an
 * error Result instead of a thrown exception. Two helpers build nested arrays and objects to probe
 * both sides of the depth limit.
 */
#include "engine/core/json_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Balanced empty arrays, so nested(2) is "[[]]", two levels deep.
std::string nested(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

std::string nestedObjects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += R"({"a": )";
    }
    return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

TEST(JsonText, EveryFaultOfTheTextIsAnErrorNotAnException) {
    struct Case {
        const char* what;
        std::string text;
        const char* mentions;
    };
    // The mentions text must occur in the error, which tells a depth refusal from a syntax or
    // range failure.
    const Case cases[] = {
        {"bad syntax", R"({"a": )", "parse error"},
        {"number beyond a double", R"({"maxHealth": 1e400})", "out_of_range"},
        {"bad UTF-8", "\"\xff\"", "parse error"},
        {"one level too deep", nested(MAX_JSON_DEPTH + 1), "deeper than 128"},
        {"objects a hundred thousand deep", nestedObjects(100000), "deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<nlohmann::json> parsed = parseJsonText(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.mentions), std::string::npos) << parsed.error();
    }
}

TEST(JsonText, NestingUpToTheLimitParses) {
    const Result<nlohmann::json> deepest = parseJsonText(nested(MAX_JSON_DEPTH));
    ASSERT_TRUE(deepest.ok()) << deepest.error();
    EXPECT_TRUE(deepest->is_array());
    // The second argument replaces the default limit, which is inclusive: 4 levels pass at a limit
    // of 4, 5 do not.
    EXPECT_FALSE(parseJsonText(nested(5), 4).ok());
    EXPECT_TRUE(parseJsonText(nested(4), 4).ok());
    EXPECT_EQ(parseJsonText(R"({"a": [1, 2.5, "x"]})").value()["a"][1], 2.5);
}

}  // namespace
}  // namespace engine
