/*
 * Loads the game's sound and music files with the engine's clip loader and measures their samples.
 * clipsIn maps the files of a folder to clips by name, and expectPlayable holds a clip to limits
 * on peak and loudness. The sound test also ties the files to the spell configs. The last test
 * covers decoding on first use, with a damaged copy written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"

namespace {

const std::filesystem::path RESOURCES = std::filesystem::path(ARENA_CONTENT_DIR) / "resources";

// Keys are file names without their extension, so two files that differ only in extension share
// one entry. A file that can't be loaded stays in the map as null, and expectPlayable then reports
// it by name.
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
    // A failed ASSERT leaves only this function, so the caller's loop still goes on.
    ASSERT_NE(clip, nullptr) << name;
    // Stopping at an empty clip also keeps the mean below from dividing by zero.
    ASSERT_GT(clip->frameCount(), 0u) << name;
    float peak = 0.0f;
    double energy = 0.0;
    for (float s : clip->pcm()) {
        // std::max(peak, NaN) returns peak, so without this line a NaN sample would slip past both
        // peak checks.
        ASSERT_TRUE(std::isfinite(s)) << name;
        peak = std::max(peak, std::abs(s));
        energy += static_cast<double>(s) * s;
    }
    // Root mean square over the samples of all channels. A steady sine with a peak of 0.3 has
    // about 0.21, so the limit of 0.02 still admits a short hit with a long quiet tail.
    const double rms = std::sqrt(energy / static_cast<double>(clip->pcm().size()));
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
        // A config that isn't valid JSON, or that lacks spellSound, throws here and so fails the
        // test.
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

TEST(GeneratedAudioTest, LongClipsDecodeOnFirstUseAndBrokenOnesOnceSayWhy) {
    engine::ScopedLogCapture capture;
    const auto track = engine::AudioClip::loadFile(RESOURCES / "Music" / "Game" / "battle_1.ogg");
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->decoded());
    EXPECT_TRUE(track->samples.empty());
    // The frame count is known before decoding; it is kept to show that decoding doesn't change
    // it.
    const std::size_t frames = track->frameCount();
    EXPECT_GT(track->length(), 60.0f);
    // pcm() decodes on demand and holds one value per frame and channel: 100 stereo frames give
    // 200 values.
    EXPECT_EQ(track->pcm().size(), frames * static_cast<std::size_t>(track->channels));
    EXPECT_TRUE(track->decoded());
    EXPECT_EQ(track->frameCount(), frames);

    const auto click = engine::AudioClip::loadFile(RESOURCES / "Sounds" / "click.ogg");
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->decoded());
    EXPECT_FALSE(click->samples.empty());

    // A track whose header reads but whose body is damaged: it loads, and decoding gives what
    // it can, logging at most once.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "arena-broken-ogg";
    std::filesystem::create_directories(folder);
    std::ifstream in(RESOURCES / "Music" / "Menu" / "menu_theme.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Overwrites 4000 bytes from a third of the way in and leaves the start, with the header,
    // intact. The range fits only in a file of about 6000 bytes or more.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000; ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    // Each temporary stream is closed at the end of its statement, so the bytes are on disk before
    // loadFile opens the file.
    std::ofstream(folder / "damaged.ogg", std::ios::binary) << bytes;
    std::ofstream(folder / "garbage.ogg", std::ios::binary) << "OggS this is not a stream";
    const auto damaged = engine::AudioClip::loadFile(folder / "damaged.ogg");
    ASSERT_NE(damaged, nullptr);
    damaged->pcm();
    // Asked twice on purpose: the second call must not log the damage again.
    damaged->pcm();
    EXPECT_LE(capture.sink().count(engine::LogSeverity::Error), 1u);
    EXPECT_EQ(engine::AudioClip::loadFile(folder / "garbage.ogg"), nullptr);
    EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Error, "garbage.ogg"));
    std::filesystem::remove_all(folder);
}

}  // namespace
