/*
 * Checks how the command line is turned into options and how the headless runner counts frames and
 * time. CommandLine::parse gives a result that holds either the options or a reason in error(), so
 * the tests check it before reading what they asked for. Parsing an empty list shows the defaults.
 */
#include "engine/app/command_line.hpp"

#include <gtest/gtest.h>

#include "engine/app/headless_runner.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

TEST(CommandLineTest, ParsesTheHeadlessRunnersOptions) {
    const auto line = CommandLine::parse(
        {"--headless", "--frames", "120", "--seed", "7", "--data-dir", "/tmp/x", "--fixed-step"});
    ASSERT_TRUE(line) << line.error();
    EXPECT_TRUE(line->headless);
    EXPECT_TRUE(line->fixedStep);
    EXPECT_FALSE(CommandLine::parse({})->fixedStep);
    EXPECT_EQ(line->frames, 120u);
    EXPECT_EQ(line->seed, 7u);
    EXPECT_TRUE(line->seedGiven);
    EXPECT_EQ(line->dataDir, "/tmp/x");
}

TEST(CommandLineTest, RejectsBadArgumentsWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        std::string mentions;
    };
    // mentions is a piece of the expected reason. A number has to be whole to its last character,
    // so "12x" is refused. An empty value differs from a missing one: "--input-script" alone needs
    // a value, with "" it needs a file.
    const Case cases[] = {
        {{"--frames"}, "needs a value"},       {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-3"}, "whole number"},  {{"--seed", "12x"}, "whole number"},
        {{"--data-dir", ""}, "folder"},        {{"--window-size"}, "unknown argument"},
        {{"--language"}, "needs a value"},     {{"--language", "english"}, "language name"},
        {{"--input-script"}, "needs a value"}, {{"--input-script", ""}, "needs a file"},
    };
    for (const Case& c : cases) {
        const auto line = CommandLine::parse(c.arguments);
        EXPECT_FALSE(line);
        EXPECT_NE(line.error().find(c.mentions), std::string::npos) << line.error();
    }
}

TEST(CommandLineTest, TakesALanguageByItsName) {
    const auto line = CommandLine::parse({"--language", "ChineseTraditional"});
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(line->language, SystemLanguage::ChineseTraditional);
    EXPECT_EQ(CommandLine::parse({})->language, std::nullopt);
}

TEST(CommandLineTest, TakesAnInputScriptToPlay) {
    const auto line = CommandLine::parse({"--input-script", "press-escape.json"});
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(line->inputScript, "press-escape.json");
    EXPECT_TRUE(CommandLine::parse({})->inputScript.empty());
}

TEST(CommandLineTest, DefaultDataDirFollowsXdg) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The variable belongs to the
    // whole process, so it is put back below, or removed if it was not set before.
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(CommandLine::defaultDataDir(), "/data/home/arena");
    if (saved) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(HeadlessRunnerTest, RunsTheGivenNumberOfFramesAtAFixedFrameTime) {
    Runtime runtime;
    HeadlessRunner runner(runtime);
    EXPECT_EQ(runner.run(90), 90u);
    EXPECT_EQ(Time::frameCount(), 90u);
    // 90 frames in 1.5 seconds means 1/60 of a second per frame, whatever the real time taken.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5, 1e-4);
}

}  // namespace
}  // namespace engine
