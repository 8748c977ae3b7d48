/*
 * Base for the tests of the game's audio players. A test fills a content folder of its own through
 * write and clip, and resources opens that folder on first use together with a scene manager. The
 * audio system hands its voices to a back end that only records them, which heard and gainOf read
 * after each frame. Log entries are captured so that tests can count errors.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../engine/engine_fixture.hpp"
#include "audio/register_audio_types.hpp"
#include "audio/user_settings.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_types.hpp"

namespace audio_testing {

// A runtime with the device-free audio back end, a content folder of the test's own (clips are
// written as WAV tones) and the log captured.
class PlayersTest : public engine::testing::EngineTest {
  protected:
    PlayersTest() {
        engine::registerAudioTypes();
        engine::registerPhysicsTypes();
        registerGameAudioTypes();
        // A run that was cut off may have left this folder behind, and its old clips would join
        // the new ones.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "resources");
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "scenes" / "build.json") << "[]";
        auto backend = std::make_unique<engine::NullAudioBackend>();
        // Taken before the move, since the audio system owns the back end afterwards. The pointer
        // is valid only until audio is reset in TearDown.
        null = backend.get();
        audio.emplace(*runtime, std::move(backend));
        // playOnAwake is off, so the source stays quiet until the component beside it starts it.
        write("Templates/Track.json",
              R"({"object": {"name": "Track", "components": [
                   {"type": "AudioSource", "fields": {"playOnAwake": false}},
                   {"type": "CustomMusicSource"}]}})");
        write("Templates/Positioned.json",
              R"({"object": {"name": "Positioned", "components": [
                   {"type": "AudioSource", "fields": {"playOnAwake": false, "spatialBlend": 1}},
                   {"type": "CustomAudioSource"}]}})");
    }
    ~PlayersTest() override { std::filesystem::remove_all(root); }
    void TearDown() override {
        // Taken apart in reverse order of building: the scene manager was given the Resources, and
        // all three were given the runtime, which the base class handles last.
        scenes_.reset();
        resources_.reset();
        audio.reset();
        EngineTest::TearDown();
    }

    void write(const std::string& path, const std::string& text) {
        const auto file = root / "resources" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void clip(const std::string& path, float seconds) {
        engine::AudioClip tone;
        // At 8000 frames a second, 0.25 s makes 2000 samples and 0 s makes a file with none. A
        // step of 0.2 radians per sample is a tone of about 255 Hz.
        tone.frequency = 8000;
        const auto frames = static_cast<std::size_t>(seconds * 8000.0f);
        for (std::size_t i = 0; i < frames; ++i) {
            tone.samples.push_back(0.5f * std::sin(static_cast<float>(i) * 0.2f));
        }
        const auto file = root / "resources" / (path + ".wav");
        std::filesystem::create_directories(file.parent_path());
        // A failure here leaves only clip, so the test itself goes on.
        ASSERT_TRUE(engine::writeWav(file, tone));
    }
    engine::Resources& resources() {
        // Both are built together because the scene manager needs the Resources; sceneLoaded
        // relies on this to have scenes_ filled.
        if (!resources_) {
            resources_.emplace(*runtime, root);
            scenes_.emplace(*runtime, *resources_);
        }
        return *resources_;
    }
    engine::TemplateRef templateAt(const std::string& path) {
        return engine::TemplateRef(path, resources().loadTemplate(path));
    }
    // Tells the game a scene of that name has loaded, as the scene manager does.
    void sceneLoaded(const std::string& name) {
        engine::Scene& scene = runtime->createScene(name);
        resources();
        // Raises the event directly, so no scene file has to exist.
        scenes_->sceneLoaded.raise(scene);
    }
    const engine::Listening& heard() const { return null->last(); }
    // The gain of the voice playing a clip of that name, or -1 when none plays it.
    float gainOf(const std::string& clipName) const {
        for (const engine::Voice& voice : heard().voices) {
            if (voice.clip && voice.clip->name == clipName) {
                return voice.gain;
            }
        }
        return -1.0f;
    }
    engine::MemoryLogSink& log() { return capture_.sink(); }
    // Everything logged, for failure messages.
    std::string logged() const {
        std::string all;
        for (const engine::LogEntry& entry : capture_.sink().entries()) {
            all += "\n  " + entry.message;
        }
        return all;
    }

    engine::NullAudioBackend* null = nullptr;
    std::optional<engine::AudioSystem> audio;
    // Suite and test name keep the folders of different tests apart, as in
    // arena-audio-MusicPlayerTest.OnlyTheFirstPlayerLives.
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-audio-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());

  private:
    // Mutable so that logged, a const method, can reach the sink.
    mutable engine::ScopedLogCapture capture_;
    std::optional<engine::Resources> resources_;
    std::optional<engine::SceneManager> scenes_;
};

}  // namespace audio_testing
