// Writes the game's sound effects and music as Ogg Vorbis below the given resources folder:
// Sounds/<name>.ogg, Music/Menu/*.ogg and Music/Game/*.ogg. The same program always writes the
// same files.
#include <filesystem>
#include <iostream>

#include "effects.hpp"
#include "music.hpp"
#include "ogg_writer.hpp"

namespace {
// Effects are short and bright, music long: music is encoded at a lower rate and quality.
constexpr float EFFECT_QUALITY = 0.4f;
constexpr float MUSIC_QUALITY = 0.05f;

bool write(const std::filesystem::path& file, const sound_tool::Buffer& samples, float rate,
           float quality) {
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    if (!sound_tool::writeOgg(file, samples, static_cast<int>(rate), quality, error)) {
        std::cerr << "generate_sounds: " << error << "\n";
        return false;
    }
    std::cout << file.string() << " (" << static_cast<float>(samples.size()) / rate << " s)\n";
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_sounds RESOURCES_FOLDER\n";
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    bool ok = true;
    for (const sound_tool::NamedSound& sound : sound_tool::soundEffects()) {
        ok = write(resources / "Sounds" / (sound.name + ".ogg"), sound.samples,
                   sound_tool::EFFECT_RATE, EFFECT_QUALITY) &&
             ok;
    }
    ok = write(resources / "Music" / "Menu" / "menu_theme.ogg", sound_tool::menuTheme(),
               sound_tool::MUSIC_RATE, MUSIC_QUALITY) &&
         ok;
    for (int variant = 0; variant < 2; ++variant) {
        ok =
            write(resources / "Music" / "Game" / ("battle_" + std::to_string(variant + 1) + ".ogg"),
                  sound_tool::battleTrack(variant), sound_tool::MUSIC_RATE, MUSIC_QUALITY) &&
            ok;
    }
    return ok ? 0 : 1;
}
