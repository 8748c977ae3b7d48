/*
 * Checks how audio sources advance, pause and end, what they hand to the back end, and how clips
 * load from disk. Most tests run an AudioSystem over a null back end that keeps the last state it
 * received, so a test plays a source, steps frames and then inspects the voices, gains and
 * listener position. The file tests build a Resources object over a temporary folder and load
 * clips by path. The last test feeds hand-made states straight to the OpenAL back end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../engine_fixture.hpp"
#include "../hostile_files.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Builds a sine tone in memory, so the playback tests need no sound files. Frames are truncated to
// a whole number: 0.25 s at 22050 Hz gives 5512 frames, slightly less than a quarter second.
std::shared_ptr<AudioClip> tone(float seconds, int channels = 1, int frequency = 8000) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->frequency = frequency;
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(frequency));
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
        // Samples are interleaved, with one value per channel for each frame, and all channels
        // carry the same signal.
        for (int c = 0; c < channels; ++c) {
            clip->samples.push_back(v);
        }
    }
    return clip;
}

// Runs an AudioSystem on the test runtime and keeps a view of the back end it feeds.
class AudioTest : public testing::EngineTest {
  protected:
    AudioTest() {
        auto backend = std::make_unique<NullAudioBackend>();
        // The pointer is taken before ownership moves into the AudioSystem. It stays usable only
        // until TearDown resets the system.
        null = backend.get();
        audio.emplace(*runtime, std::move(backend));
    }
    void TearDown() override {
        // The system was built on the runtime, so it goes before the base fixture is torn down.
        audio.reset();
        EngineTest::TearDown();
    }
    AudioSource& source(std::shared_ptr<const AudioClip> clip) {
        AudioSource& s = runtime->createObject("Source").addComponent<AudioSource>();
        // Keeps the source silent until the test calls play, so frame counts start from a known
        // moment.
        s.setPlayOnAwake(false);
        s.setClip(std::move(clip));
        return s;
    }

    NullAudioBackend* null = nullptr;
    std::optional<AudioSystem> audio;
};

// At 60 frames a second, 30 frames reach 0.5 s and 40 more pass the end of the one-second clip.
// Time then returns to zero and the voice disappears from the state sent to the back end.
TEST_F(AudioTest, SourcesAdvanceInTimeWithoutADevice) {
    AudioSource& s = source(tone(1.0f));
    s.play();
    frames(30);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
    ASSERT_EQ(null->last().voices.size(), 1u);
    EXPECT_NEAR(null->last().voices[0].time, s.time(), 1e-5f);
    frames(40);
    EXPECT_FALSE(s.isPlaying());  // a second-long clip has ended
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_TRUE(null->last().voices.empty());
}

TEST_F(AudioTest, LoopPitchPauseAndStop) {
    struct Case {
        const char* what;
        bool loop;
        float pitch;
        int frames;
        bool playing;
        float time;
    };
    // Expected times follow from frames / 60 * pitch: 75 frames give 1.25 s, which wraps to 0.25;
    // 15 at double pitch give 0.5; 33 at double pitch give 1.1, past the end, so the source stops
    // and reads 0.
    const Case cases[] = {
        {"a loop wraps", true, 1.0f, 75, true, 0.25f},
        {"double pitch runs twice as fast", false, 2.0f, 15, true, 0.5f},
        {"double pitch ends early", false, 2.0f, 33, false, 0.0f},
    };
    for (const Case& c : cases) {
        AudioSource& s = source(tone(1.0f));
        s.setLoop(c.loop);
        s.setPitch(c.pitch);
        s.play();
        frames(c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing) << c.what;
        EXPECT_NEAR(s.time(), c.time, 0.03f) << c.what;
        // Two of these sources are still playing. Deactivating them removes their voices, so the
        // count of one voice further down holds.
        s.object().setActive(false);
    }
    AudioSource& s = source(tone(1.0f));
    s.play();
    frames(6);
    s.pause();
    const float at = s.time();
    frames(10);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), at);
    // A paused source keeps its voice and marks it paused, unlike a finished one, whose voice is
    // dropped.
    ASSERT_EQ(null->last().voices.size(), 1u);
    EXPECT_TRUE(null->last().voices[0].paused);
    s.unPause();
    frames(6);
    // Playback goes on from the paused position instead of starting over.
    EXPECT_GT(s.time(), at);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioTest, PausingAllAudioFreezesSourcesAndOneShots) {
    AudioSource& s = source(tone(2.0f));
    s.play();
    s.playOneShot(tone(0.5f));
    frames(6);
    AudioSystem::setPausedAll(true);
    const float at = s.time();
    // One second is longer than the one-shot lasts, so it would have ended here had its clock kept
    // running.
    frames(60);
    EXPECT_FLOAT_EQ(s.time(), at);
    EXPECT_EQ(audio->oneShotCount(), 1u);
    EXPECT_TRUE(null->last().pausedAll);
    // The pause is set through a static function and not on this fixture's own system, so the test
    // has to switch it off again itself.
    AudioSystem::setPausedAll(false);
    // With the 6 frames before the pause this makes 46, about 0.77 s: past the one-shot's 0.5 s
    // but well inside the source's 2 s.
    frames(40);
    EXPECT_EQ(audio->oneShotCount(), 0u);  // the half-second one-shot has ended
    EXPECT_TRUE(s.isPlaying());
}

// The voice's position is blended before it reaches the back end: with the source at x = 10,
// blends of 0, 0.5 and 1 put the voice at 0, 5 and 10.
TEST_F(AudioTest, SpatialBlendSlidesTheSoundFromTheListenerToTheSource) {
    runtime->createObject("Ears").addComponent<AudioListener>();
    const float blends[] = {0.0f, 0.5f, 1.0f};
    for (float blend : blends) {
        AudioSource& s = source(tone(3.0f));
        s.transform().setPosition({10, 0, 0});
        s.setSpatialBlend(blend);
        s.setVolume(2.0f);  // clamped
        s.play();
        frames(1);
        ASSERT_EQ(null->last().voices.size(), 1u);
        EXPECT_NEAR(null->last().voices[0].position.x, 10.0f * blend, 1e-4f);
        EXPECT_FLOAT_EQ(null->last().voices[0].gain, 1.0f);
        // Also leaves the next round with a single voice, which its size check relies on.
        s.object().setActive(false);  // disabling stops it
        frames(1);
        EXPECT_TRUE(null->last().voices.empty());
    }
}

TEST_F(AudioTest, TheEarsAreTheFirstEnabledListenerElseTheMainCamera) {
    SceneObject& first = runtime->createObject("First");
    first.transform().setPosition({1, 0, 0});
    AudioListener& ears = first.addComponent<AudioListener>();
    SceneObject& second = runtime->createObject("Second");
    second.transform().setPosition({2, 0, 0});
    second.addComponent<AudioListener>();
    SceneObject& eye = runtime->createObject("Eye");
    eye.transform().setPosition({3, 0, 0});
    eye.addComponent<Camera>();
    struct Step {
        const char* what;
        std::function<void()> change;
        float heardAt;
    };
    // The steps build on each other and must stay in this order: the camera is heard only because
    // the first listener is still disabled when the second object goes inactive. Each object
    // stands at its own x, so the heard position tells which one was chosen.
    const Step steps[] = {
        {"the first listener", [] {}, 1},
        {"the next one when it is disabled", [&] { ears.setEnabled(false); }, 2},
        {"the camera without any", [&] { second.setActive(false); }, 3},
        {"the first again once re-enabled", [&] { ears.setEnabled(true); }, 1},
    };
    for (const Step& step : steps) {
        step.change();
        // The choice is checked after a frame, since that is when the back end receives the new
        // listener position.
        frames(1);
        EXPECT_FLOAT_EQ(null->last().position.x, step.heardAt) << step.what;
    }
}

class AudioClipFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("arena-audio-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "resources" / "Sounds");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(AudioClipFiles, WavRoundTripsAndClipsLoadOnceByPath) {
    const auto clip = tone(0.25f, 2, 22050);
    ASSERT_TRUE(writeWav(root_ / "resources" / "Sounds" / "Hit.wav", *clip));
    Runtime runtime;
    // AudioClip::load is static and takes only a path, so it is this object that ties the lookup
    // to the temporary root.
    Resources resources(runtime, root_);
    const auto loaded = AudioClip::load("Sounds/Hit");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->channels, 2);
    EXPECT_EQ(loaded->frequency, 22050);
    EXPECT_NEAR(loaded->length(), 0.25f, 1e-3f);
    // In stereo, index 21 is the second channel of frame 10, about 0.0706. A mix-up in frame order
    // or channel count would show here.
    EXPECT_NEAR(loaded->samples[21], clip->samples[21], 1e-4f);
    // Compares pointers: the second load must return the same clip, not an equal copy.
    EXPECT_EQ(AudioClip::load("Sounds/Hit"), loaded);

    ScopedLogCapture capture;
    EXPECT_EQ(AudioClip::load("Sounds/Missing"), nullptr);
    // The repeated miss returns null again but adds no second error.
    EXPECT_EQ(AudioClip::load("Sounds/Missing"), nullptr);
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // load below.
    std::ofstream(root_ / "resources" / "Sounds" / "Bad.ogg") << "not vorbis";
    EXPECT_EQ(AudioClip::load("Sounds/Bad"), nullptr);
}

TEST_F(AudioClipFiles, PipesDevicesAndOversizedSoundsAreRefusedByName) {
    Runtime runtime;
    Resources resources(runtime, root_);
    int n = 0;
    for (const testing::HostileFile& c : testing::hostileFiles(AudioClip::MAX_WAV_BYTES)) {
        SCOPED_TRACE(c.what);
        // A new name for each file, so a result remembered for one cannot answer for the next.
        const std::string name = "Sounds/Hostile" + std::to_string(n++);
        const fs::path file = root_ / "resources" / (name + ".wav");
        c.make(file);
        ScopedLogCapture capture;
        // Opening a pipe for reading can wait for a writer without end, so the load runs through a
        // helper instead of directly on the test.
        EXPECT_EQ(testing::withoutBlocking(file, [&name] { return AudioClip::load(name); }),
                  nullptr);
        EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, file.string()));
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.reason));
    }
}

TEST_F(AudioClipFiles, PathsThatLeaveTheResourcesFolderAreRefused) {
    fs::create_directories(root_ / "outside");
    // A valid sound really lies at the place the first two paths lead to. Their refusal must
    // therefore come from the path check and not from a missing file.
    ASSERT_TRUE(writeWav(root_ / "outside" / "x.wav", *tone(0.1f)));
    Runtime runtime;
    Resources resources(runtime, root_);
    for (const char* path : {"../outside/x", "Sounds/../../outside/x", "/etc/x", ""}) {
        SCOPED_TRACE(path);
        ScopedLogCapture capture;
        EXPECT_EQ(AudioClip::load(path), nullptr);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "inside the resources folder"));
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// OpenAL Soft's null driver mixes without a sound card, so the real back end runs anywhere.
TEST(OpenAlBackend, PlaysPausesAndForgetsVoicesOnTheNullDriver) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // The variable covers just the opening and is removed before the first assertion, so a failure
    // cannot leave it set for other tests.
    auto backend = openOpenAlBackend();
    ::unsetenv("ALSOFT_DRIVERS");
    ASSERT_NE(backend, nullptr);
    EXPECT_STREQ(backend->name(), "OpenAL");
    Listening listening;
    Voice voice;
    // The id stays the same through all the syncs, which lets the back end match each state to the
    // voice it already has.
    voice.id = 7;
    voice.clip = tone(0.5f, 2);
    voice.loop = true;
    listening.voices.push_back(voice);
    ScopedLogCapture capture;
    backend->sync(listening);
    listening.voices[0].paused = true;
    backend->sync(listening);
    // A new generation under the same id tells the back end to start again at the given time
    // rather than carry on.
    listening.voices[0].generation = 1;  // restarted from elsewhere
    listening.voices[0].time = 0.25f;
    listening.voices[0].paused = false;
    backend->sync(listening);
    // Each sync passes the complete list of voices, so leaving one out is how it is ended.
    listening.voices.clear();
    backend->sync(listening);
    // Nothing can be heard on the null driver, so the check is that no step logged an error.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 0u);
}

}  // namespace
}  // namespace engine
