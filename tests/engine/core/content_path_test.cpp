/*
 * Runs each path through isSafeContentPath() and contentFile(), which have to agree on whether it
 * is accepted.
 */
#include "engine/core/content_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(ContentPath, OnlyPathsThatStayInsideTheirFolderPass) {
    struct Case {
        std::string path;
        bool safe;
    };
    // The last path is given a length because a string built from the bare literal would stop at
    // the null character and become "Sounds/Hit", which passes.
    const Case cases[] = {
        {"Sounds/Hit", true},
        {"Hit", true},
        {"Characters/Ember/Skin.v2", true},
        {"..hidden/x", true},  // a name that starts with dots is still a name
        {"", false},
        {"/etc/passwd", false},
        {"../outside", false},
        {"Sounds/../../outside", false},
        {"Sounds/./Hit", false},
        {"Sounds//Hit", false},
        {"Sounds/", false},
        {"Sounds\\..\\Hit", false},
        {std::string("Sounds/Hit\0.png", 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isSafeContentPath(c.path), c.safe);
        const auto file = contentFile("/data/resources", c.path, ".png");
        // A refused path yields no file at all, so callers cannot use one by mistake.
        EXPECT_EQ(file.has_value(), c.safe);
        if (file) {
            EXPECT_EQ(file->string(), "/data/resources/" + c.path + ".png");
        }
    }
}

}  // namespace
}  // namespace engine
