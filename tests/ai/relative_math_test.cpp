/*
 * Checks small pieces of bot logic without a scene: the angle between a facing and a target, the
 * random pick of a different list element, and the validation of strafe and skill settings. Most
 * tests walk a table of cases, each named in the trace so that a failure tells its row. The test
 * that counts random picks seeds the generator first, so its tallies repeat from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ai/bot_skill.hpp"
#include "ai/movers.hpp"
#include "ai/randomize_generic.hpp"
#include "ai/relative_positions_math.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/math/quaternion.hpp"

namespace {

using engine::Vector3;
using ReviVar::Extensions::RandomizeGeneric;
using ReviVar::Extensions::RelativePositionsMath;

// A target at `degrees` to the right of a bot facing +Z, 10 units away.
Vector3 aside(float degrees) {
    // A positive yaw turns +Z towards +X: aside(90) is about (10, 0, 0) and aside(-90) about (-10,
    // 0, 0).
    return engine::Quaternion::euler(0.0f, degrees, 0.0f) * Vector3{0.0f, 0.0f, 10.0f};
}

TEST(RelativePositionsMath, AnglesReadZeroAheadGrowingToTheLeft) {
    struct Case {
        const char* name;
        Vector3 forward;
        Vector3 direction;
        // The signed angle is positive to the right and ends at 180. The plain one grows to the
        // left from 0 to below 360, so it is the signed angle negated and wrapped: 10 becomes 350,
        // -90 becomes 90, and 180 stays 180.
        float signedAngle;
        float angle;
    };
    // The row with negative zero pins the sign straight behind, where the sign of a zero could
    // otherwise turn 180 into -180. In the last two rows nothing is left of the direction once
    // height is ignored, and the angle must then be 0.
    const Case cases[] = {
        {"ahead", {0, 0, 1}, aside(0.0f), 0.0f, 0.0f},
        {"10 to the left", {0, 0, 1}, aside(-10.0f), -10.0f, 10.0f},
        {"10 to the right", {0, 0, 1}, aside(10.0f), 10.0f, 350.0f},
        {"left", {0, 0, 1}, {-1, 0, 0}, -90.0f, 90.0f},
        {"right", {0, 0, 1}, {1, 0, 0}, 90.0f, 270.0f},
        {"behind", {0, 0, 1}, {0, 0, -1}, 180.0f, 180.0f},
        {"behind, negative zero", {-0.0f, 0, 1}, {0.0f, 0, -1}, 180.0f, 180.0f},
        {"height ignored", {0, 0, 1}, {0, 5, 1}, 0.0f, 0.0f},
        {"facing east, target north", {1, 0, 0}, {0, 0, 1}, -90.0f, 90.0f},
        {"zero direction", {0, 0, 1}, {0, 0, 0}, 0.0f, 0.0f},
        {"straight up", {0, 0, 1}, {0, 1, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float s = RelativePositionsMath::GetSignedAngle(c.forward, c.direction);
        const float a = RelativePositionsMath::GetAngleInDegrees(c.forward, c.direction);
        ASSERT_FALSE(std::isnan(a));
        EXPECT_NEAR(s, c.signedAngle, 1e-3f);
        EXPECT_NEAR(a, c.angle, 1e-3f);
        EXPECT_GE(a, 0.0f);
        // The upper end is excluded. A tiny negative angle with 360 added can round to exactly 360
        // in a float, which would have to read as 0.
        EXPECT_LT(a, 360.0f);
    }
}

TEST(RandomizeGeneric, NeverGivesTheCurrentElementAndReachesEveryOther) {
    engine::Random::seed(3);
    const std::vector<std::string> list = {"A", "B", "C"};
    int b = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string next = RandomizeGeneric::RandomizeNextListElement<std::string>("A", list);
        ASSERT_NE(next, "A");
        b += next == "B" ? 1 : 0;
    }
    // B and C share 3000 draws, so 1500 are expected for B with a standard deviation of about 27;
    // the margin of 150 is more than five of those.
    EXPECT_NEAR(b, 1500, 150);

    // Not in the list: any element may come.
    std::set<std::string> seen;
    // With three equally likely elements the chance that 200 draws miss a given one is (2/3)^200,
    // far too small to matter.
    for (int i = 0; i < 200; ++i) {
        seen.insert(RandomizeGeneric::RandomizeNextListElement<std::string>("Z", list));
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(RandomizeGeneric, ShortAndRepeatedListsGiveTheCurrentBack) {
    struct Case {
        const char* name;
        std::vector<int> list;
        int current;
        int expected;
        std::size_t errors;
    };
    // A list with fewer than two elements gives the current one back without an error, even when
    // its single element differs, as 4 does from 7. Two elements that both equal the current one
    // leave nothing to pick, and that is logged once. In the last row each possible pick is 3.
    const Case cases[] = {
        {"empty", {}, 7, 7, 0},
        {"one other", {4}, 7, 7, 0},
        {"only the current, twice", {7, 7}, 7, 7, 1},
        {"repeated others", {7, 3, 3, 7}, 7, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so errors start from zero.
        engine::ScopedLogCapture capture;
        EXPECT_EQ(RandomizeGeneric::RandomizeNextListElement(c.current, c.list), c.expected);
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), c.errors);
    }
}

TEST(StrafeConfig, PauseBoundsAreChecked) {
    struct Case {
        float minTime;
        float maxTime;
        bool valid;
    };
    // The accepted rows have finite times with 0 <= minTime <= maxTime and a maxTime above 0.
    // Equal bounds pass, as in 2..2, but 0..0 does not.
    const Case cases[] = {
        {1.0f, 3.0f, true},  {0.0f, 0.5f, true},  {2.0f, 2.0f, true}, {-1.0f, 1.0f, false},
        {3.0f, 1.0f, false}, {0.0f, 0.0f, false}, {NAN, 1.0f, false}, {1.0f, INFINITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minTime) + ".." + std::to_string(c.maxTime));
        StrafeConfig config;
        config.minTime = c.minTime;
        config.maxTime = c.maxTime;
        EXPECT_EQ(config.validate().ok(), c.valid);
    }
}

TEST(BotSkillConfig, RangesAreChecked) {
    struct Case {
        const char* what;
        // A pointer to member lets each row set one field and leave the others at their defaults,
        // so a refusal is owed to that field. The last row relies on the default maximum being
        // below 9.
        float BotSkillConfig::*field;
        float value;
        bool valid;
    };
    const Case cases[] = {
        {"aimSpread 0", &BotSkillConfig::aimSpread, 0.0f, true},
        {"aimSpread 12", &BotSkillConfig::aimSpread, 12.0f, true},
        {"aimSpread 45", &BotSkillConfig::aimSpread, 45.0f, true},
        {"aimSpread 46", &BotSkillConfig::aimSpread, 46.0f, false},
        {"aimSpread -1", &BotSkillConfig::aimSpread, -1.0f, false},
        {"aimSpread NaN", &BotSkillConfig::aimSpread, NAN, false},
        {"fov 181", &BotSkillConfig::fov, 181.0f, false},
        {"lowHP -1", &BotSkillConfig::lowHP, -1.0f, false},
        {"agentSpeed 0", &BotSkillConfig::agentSpeed, 0.0f, false},
        {"strafeMinTime above max", &BotSkillConfig::strafeMinTime, 9.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BotSkillConfig config;
        config.*c.field = c.value;
        const auto checked = config.validate();
        EXPECT_EQ(checked.ok(), c.valid);
        // The text of the error is read just when validation failed. For aimSpread it must name
        // the field, so that whoever edits the settings can find it.
        if (!checked.ok() && c.field == &BotSkillConfig::aimSpread) {
            EXPECT_NE(checked.error().find("aimSpread"), std::string::npos) << checked.error();
        }
    }
}

}  // namespace
