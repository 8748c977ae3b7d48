#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class QualityLevel { Low, Medium, High };

// What the picture may cost where the cost is real: multisampling of the screen's picture and the
// size it is drawn at before it is stretched to the window.
struct RenderQuality {
    // The settings store's entry for the player's choice: "low", "medium" or "high".
    static constexpr const char* SETTING_KEY = "graphics_quality";

    int msaaSamples = 4;       // 0 (off), 2 or 4
    float renderScale = 1.0f;  // of the window's size, 0.5..1

    static RenderQuality of(QualityLevel level);
    // "low", "medium" or "high"; nothing for anything else.
    static std::optional<QualityLevel> parse(std::string_view name);
    static std::string_view nameOf(QualityLevel level);
    // The level to draw at when nobody chose one, from the GL renderer's name: low for a software
    // rasteriser, where high costs two to three times the frame; high for a GPU.
    static QualityLevel defaultFor(std::string_view renderer);
    // What an unset or unknown choice means in this process: the window sets it from its renderer
    // when it opens; high until then (and without a window).
    static QualityLevel machineDefault();
    static void setMachineDefault(QualityLevel level);
    // The player's stored choice, else the machine's default.
    static QualityLevel chosen();
};

}  // namespace engine
