/*
 * Drives the music player with made-up clips of known length and reads the gain and time of the
 * voices that result. A test adds its clips first, then creates the player, then moves time on in
 * seconds and announces scenes by name. The expected values rest on a fade of 1.5 s at either end
 * of a track. A gain of -1 stands for a clip with no voice, which differs from 0, a voice that
 * runs silently.
 */
#include "audio/music_player.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "audio/custom_music_source.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/settings/settings.hpp"
#include "players_fixture.hpp"

namespace {

using audio_testing::PlayersTest;

class MusicPlayerTest : public PlayersTest {
  protected:
    // The object stays inactive until the track template is set, so the player does not wake up
    // half wired. Passing false leaves the template out for the test of that case.
    MusicPlayer& player(bool withTemplate = true) {
        resources();
        engine::SceneObject& object = main.createObject("Music");
        object.setActive(false);
        auto& made = object.addComponent<MusicPlayer>();
        if (withTemplate) {
            made.TrackPrefab = templateAt("Templates/Track");
        }
        object.setActive(true);
        return made;
    }
    // Seconds of frames at 1/60 s.
    void play(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.0f))); }
    std::size_t tracks() const { return runtime->findObjectsOfType<CustomMusicSource>().size(); }
};

TEST_F(MusicPlayerTest, TheArenaFadesTheMenuTrackOutThenAGameTrackIn) {
    clip("Music/Menu/calm", 20.0f);
    clip("Music/Game/drive", 20.0f);
    UserSettings::SetMusicVolume(0.8f);
    player();
    play(0.75f);
    EXPECT_NEAR(gainOf("calm"), 0.4f, 0.03f);  // half way up its fade-in
    play(1.0f);
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.8f);

    // A scene that is neither menu nor arena leaves the running track alone.
    sceneLoaded("Loading");
    play(0.5f);
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.8f);
    EXPECT_EQ(tracks(), 1u);

    sceneLoaded("Game");
    play(0.75f);
    EXPECT_NEAR(gainOf("calm"), 0.4f, 0.03f);
    EXPECT_EQ(gainOf("drive"), -1.0f);
    // The game track starts once the menu track has faded out.
    int waited = 45;
    while (gainOf("drive") < 0.0f && waited < 200) {
        frames(1);
        ++waited;
    }
    EXPECT_EQ(gainOf("calm"), -1.0f);
    EXPECT_GE(waited, 90);  // 1.5 s
    // Six frames, or 0.1 s, are allowed for handing over from one track to the next.
    EXPECT_LE(waited, 96);
    // Rising evenly to 0.8 over 90 frames, the gain grows by about 0.009 a frame, so the new track
    // can be no more than two frames into its fade.
    EXPECT_LT(gainOf("drive"), 0.02f);
    play(0.75f);
    EXPECT_NEAR(gainOf("drive"), 0.4f, 0.03f);
    play(0.8f);
    EXPECT_FLOAT_EQ(gainOf("drive"), 0.8f);
    EXPECT_EQ(tracks(), 1u);
    EXPECT_EQ(log().count(engine::LogSeverity::Error), 0u) << logged();
}

TEST_F(MusicPlayerTest, ATrackEndsByItselfAndTheNextOfItsListFollows) {
    clip("Music/Menu/short", 4.0f);
    player();
    play(2.0f);
    EXPECT_FLOAT_EQ(gainOf("short"), 0.5f);
    // The end fade of the 4 s clip begins at 2.5 s, so at 3.25 s it is half done and 0.5 has come
    // down to 0.25.
    play(1.25f);  // 3.25 s: 0.75 s into the end fade
    EXPECT_NEAR(gainOf("short"), 0.25f, 0.03f);
    play(1.0f);
    // The next track of the same list is playing from its start.
    ASSERT_EQ(heard().voices.size(), 1u);
    // The list holds a single clip, so the next track has the same name. Its time tells them
    // apart: 4.25 s have passed, yet the voice is less than a second in.
    EXPECT_LT(heard().voices[0].time, 1.0f);
    EXPECT_EQ(tracks(), 1u);
}

TEST_F(MusicPlayerTest, SwitchedOffMusicStaysSilentAndComesBackWhereItWas) {
    clip("Music/Menu/calm", 20.0f);
    player();
    play(2.0f);
    UserSettings::SetMusicEnabled(false);
    play(1.6f);
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.0f);
    UserSettings::SetMusicVolume(0.9f);  // the refresh must not make it heard
    play(3.0f);
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.0f);
    // By now 6.6 s have passed since the start; the voice must be found at an earlier point once
    // music is on again.
    const float paused = heard().voices.at(0).time;
    UserSettings::SetMusicEnabled(true);
    play(0.1f);
    // Full volume after 0.1 s shows that switching on skips the fade-in, and that the volume set
    // while off now applies.
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.9f);
    EXPECT_LT(heard().voices.at(0).time, paused);  // back to where the fade-out began + its length
    EXPECT_NEAR(heard().voices.at(0).time, 2.0f + 1.5f + 0.1f, 0.1f);
}

// Nothing to play: no track object, no voice, and at most one error however often it is asked.
class NothingToPlayTest : public MusicPlayerTest {
  protected:
    // Asks for music four times, at the start, by hand, on entering the arena and by hand again,
    // so both lists are tried and an error logged on each request would show in the count.
    void expectNothing(bool withTemplate, std::size_t errors) {
        MusicPlayer& made = player(withTemplate);
        play(1.0f);
        made.Play();
        sceneLoaded("Game");
        play(1.0f);
        made.Play();
        EXPECT_EQ(tracks(), 0u);
        EXPECT_TRUE(heard().voices.empty());
        EXPECT_EQ(log().count(engine::LogSeverity::Error), errors) << logged();
    }
};

TEST_F(NothingToPlayTest, BothListsEmpty) {
    expectNothing(true, 0);
}

TEST_F(NothingToPlayTest, NoTrackTemplate) {
    clip("Music/Menu/tune", 5.0f);
    clip("Music/Game/drive", 5.0f);
    expectNothing(false, 1);
}

TEST_F(NothingToPlayTest, AClipWithoutSound) {
    clip("Music/Menu/tune", 0.0f);
    clip("Music/Game/drive", 0.0f);
    expectNothing(true, 1);
}

TEST_F(MusicPlayerTest, MusicSwitchedOffBeforeTheStartWaitsSilently) {
    clip("Music/Menu/calm", 20.0f);
    // Written straight to the stored settings before the player exists, so the player has to pick
    // it up as it starts.
    engine::Settings::instance().setInt("music", 0);
    player();
    play(3.0f);
    // The gain is 0 and not -1: the track has been created and waits with a silent voice.
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.0f);
    EXPECT_EQ(tracks(), 1u);
    UserSettings::SetMusicEnabled(true);
    play(0.1f);
    EXPECT_FLOAT_EQ(gainOf("calm"), 0.5f);
    EXPECT_LT(heard().voices.at(0).time, 0.5f);  // from where it was waiting: the start
}

TEST_F(MusicPlayerTest, AnOldTracksLateEndStartsNoSecondTrack) {
    clip("Music/Menu/calm", 20.0f);
    MusicPlayer& made = player();
    play(0.5f);
    CustomMusicSource* first = made.current_track.get();
    ASSERT_NE(first, nullptr);
    made.Play(made.menu_music.front());  // a second track beside the first
    CustomMusicSource* second = made.current_track.get();
    ASSERT_NE(second, first);
    // The first track is no longer the current one, so its end must neither replace the second
    // track nor start a third.
    made.OnTrackEnd(first);
    EXPECT_EQ(made.current_track.get(), second);
    play(0.1f);
    EXPECT_EQ(tracks(), 2u);
}

TEST_F(MusicPlayerTest, AVolumeThatIsNotANumberPlaysSilently) {
    clip("Music/Menu/calm", 20.0f);
    UserSettings::SetMusicVolume(std::numeric_limits<float>::quiet_NaN());
    player();
    play(2.0f);
    // An exact comparison, which a gain that is itself not a number would fail.
    EXPECT_EQ(gainOf("calm"), 0.0f);
    EXPECT_TRUE(std::isnan(UserSettings::MusicVolume()));
}

TEST_F(MusicPlayerTest, OnlyTheFirstPlayerLives) {
    clip("Music/Menu/calm", 20.0f);
    MusicPlayer& first = player();
    player();
    play(0.1f);
    EXPECT_EQ(MusicPlayer::Instance(), &first);
    EXPECT_EQ(runtime->findObjectsOfType<MusicPlayer>().size(), 1u);
    // The object was created in the main scene, so the surviving player has moved itself to the
    // persistent one, where it outlasts scene changes.
    EXPECT_EQ(first.object().scene(), &runtime->persistentScene());
}

}  // namespace
