// Runs the game's window under Xvfb with Mesa on the loading text's scene once per language of
// the game and checks that each screenshot shows the text in that language: glyphs where the
// label is, and a picture of its own for every language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/render/image_file.hpp"
#include "window_shot.hpp"

namespace {

namespace fs = std::filesystem;
using arena::testing::WindowShot;

const char* const LANGUAGES[] = {"English",  "German",  "Spanish", "French",  "Chinese",
                                 "Japanese", "Russian", "Korean",  "Italian", "Portuguese"};

class LoadingTextScreenshots : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = arena::testing::shotFolder("loading-text");
        for (const char* language : LANGUAGES) {
            runs_[language] = WindowShot::take(
                dir_, language, "--scene LoadingText --language " + std::string(language), 5);
        }
    }
    static void TearDownTestSuite() { arena::testing::finishShotFolder(dir_); }

    using Run = arena::testing::WindowShot;
    // The yellow glyph pixels of the label's box, as a picture of their own.
    static std::vector<bool> labelPixels(const engine::ImagePixels& image) {
        std::vector<bool> lit;
        for (int y = 300; y < 420; ++y) {
            for (int x = 140; x < 1140; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
                lit.push_back(image.rgba[i] > 150 && image.rgba[i + 1] > 110 &&
                              image.rgba[i + 2] < 140);
            }
        }
        return lit;
    }

    static inline fs::path dir_;
    static inline std::map<std::string, Run> runs_;
};

TEST_F(LoadingTextScreenshots, EveryLanguageShowsItsLoadingText) {
    for (const char* language : LANGUAGES) {
        const Run& run = runs_[language];
        ASSERT_TRUE(run.ran());
        ASSERT_EQ(run.image.width, 1280) << language;
        EXPECT_EQ(run.log.find("[error]"), std::string::npos) << language << ":\n" << run.log;
        EXPECT_NE(run.log.find("Localizator: Default Language is " + std::string(language)),
                  std::string::npos)
            << language;
        std::size_t lit = 0;
        for (bool pixel : labelPixels(run.image)) {
            lit += pixel ? 1 : 0;
        }
        EXPECT_GT(lit, 2500u) << language;
    }
}

TEST_F(LoadingTextScreenshots, NoTwoLanguagesLookTheSame) {
    std::map<std::vector<bool>, std::string> seen;
    for (const char* language : LANGUAGES) {
        const Run& run = runs_[language];
        ASSERT_EQ(run.image.width, 1280) << language;
        const auto [where, fresh] = seen.emplace(labelPixels(run.image), language);
        EXPECT_TRUE(fresh) << language << " looks like " << where->second;
    }
}

}  // namespace
