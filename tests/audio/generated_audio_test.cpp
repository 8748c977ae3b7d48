#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.hpp"

namespace {

const std::filesystem::path RESOURCES = std::filesystem::path(ARENA_CONTENT_DIR) / "resources";

std::map<std::string, std::shared_ptr<const engine::AudioClip>> clipsIn(
    const std::filesystem::path& folder) {
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        clips[entry.path().stem().string()] = engine::AudioClip::loadFile(entry.path());
    }
    return clips;
}

// Every committed clip decodes, is audible and does not clip.
void expectPlayable(const std::string& name, const engine::AudioClip* clip) {
    ASSERT_NE(clip, nullptr) << name;
    ASSERT_GT(clip->frameCount(), 0u) << name;
    float peak = 0.0f;
    double energy = 0.0;
    for (float s : clip->samples) {
        ASSERT_TRUE(std::isfinite(s)) << name;
        peak = std::max(peak, std::abs(s));
        energy += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(energy / static_cast<double>(clip->samples.size()));
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_GT(rms, 0.02) << name;
}

TEST(GeneratedAudioTest, TheSoundsCoverTheGame) {
    const auto sounds = clipsIn(RESOURCES / "Sounds");
    for (const auto& [name, clip] : sounds) {
        expectPlayable(name, clip.get());
    }
    for (const char* name : {"click", "win", "lose", "window_open", "window_close"}) {
        EXPECT_EQ(sounds.count(name), 1u) << name;
    }
    int steps = 0;
    for (const auto& [name, clip] : sounds) {
        steps += name.find("step") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(steps, 2);
    EXPECT_EQ(sounds.count("step"), 0u);  // footsteps are variants of "step"
    // Each spell's sound name has a cast and an explosion.
    for (const auto& entry :
         std::filesystem::directory_iterator(RESOURCES / "Configs" / "SpellData")) {
        const nlohmann::json data = nlohmann::json::parse(std::ifstream(entry.path()));
        const std::string sound = data.at("spellSound").get<std::string>();
        EXPECT_EQ(sounds.count(sound), 1u) << sound;
        EXPECT_EQ(sounds.count(sound + "_explosion"), 1u) << sound;
    }
}

TEST(GeneratedAudioTest, TheMusicListsHoldTracksOfAMinuteOrMore) {
    const auto menu = clipsIn(RESOURCES / "Music" / "Menu");
    const auto game = clipsIn(RESOURCES / "Music" / "Game");
    EXPECT_GE(menu.size(), 1u);
    EXPECT_GE(game.size(), 2u);
    for (const auto* list : {&menu, &game}) {
        for (const auto& [name, clip] : *list) {
            expectPlayable(name, clip.get());
            EXPECT_GE(clip->length(), 60.0f) << name;
        }
    }
}

}  // namespace
