// Start-up cost of the music: a music player created at the menu loads both music lists. Long
// clips decode on first play, so this is reading and opening the files; the decoding figure
// beside it is what loading would cost if every track were decoded at once.
#include <benchmark/benchmark.h>

#include "audio/music_player.hpp"
#include "audio/register_audio_types.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

namespace {

void BM_MusicPlayerLoadsTheMusicLists(benchmark::State& state) {
    engine::Runtime runtime;
    runtime.createScene("Menu", 0);
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    std::size_t tracks = 0;
    for (auto _ : state) {
        engine::AudioClip::reset();  // nothing cached: every file is read again
        engine::SceneObject& object = runtime.createObject("Music");
        object.setActive(false);
        MusicPlayer& player = object.addComponent<MusicPlayer>();
        player.IsCustomMode = true;
        object.setActive(true);
        tracks = player.all_music.size();
        runtime.destroyImmediate(object);
    }
    state.counters["tracks"] = static_cast<double>(tracks);
}
BENCHMARK(BM_MusicPlayerLoadsTheMusicLists)->Unit(benchmark::kMillisecond);

void BM_DecodingEveryTrackAtOnce(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Resources resources(runtime, ARENA_CONTENT_DIR);
    for (auto _ : state) {
        engine::AudioClip::reset();
        for (const char* folder : {"Music/Menu", "Music/Game"}) {
            for (const std::string& path : resources.list(folder)) {
                benchmark::DoNotOptimize(engine::AudioClip::load(path)->pcm().data());
            }
        }
    }
}
BENCHMARK(BM_DecodingEveryTrackAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
