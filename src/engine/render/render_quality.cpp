/*
 * Maps quality levels to drawing costs and to their stored names, and settles which level applies.
 * The machine's default lives in one process-wide variable, High until setMachineDefault() changes
 * it. chosen() reads the settings on each call and falls back to that default, so a changed
 * setting or default shows at the next call.
 */
#include "engine/render/render_quality.hpp"

#include <string>

#include "engine/settings/settings.hpp"

namespace engine {

namespace {
// A fact about the machine, not about a run: no reset between runtimes.
QualityLevel machineLevel = QualityLevel::High;
}  // namespace

RenderQuality RenderQuality::of(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            // A 1920 x 1080 window is drawn at 1440 x 810, about 56% of the pixels.
            return {0, 0.75f};
        case QualityLevel::Medium:
            return {2, 1.0f};
        case QualityLevel::High:
            break;
    }
    return {4, 1.0f};
}

// Matching is exact, so "High" gives nothing. The names must agree with nameOf(), since chosen()
// passes the default through both.
std::optional<QualityLevel> RenderQuality::parse(std::string_view name) {
    if (name == "low") {
        return QualityLevel::Low;
    }
    if (name == "medium") {
        return QualityLevel::Medium;
    }
    if (name == "high") {
        return QualityLevel::High;
    }
    return std::nullopt;
}

std::string_view RenderQuality::nameOf(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            return "low";
        case QualityLevel::Medium:
            return "medium";
        case QualityLevel::High:
            break;
    }
    return "high";
}

QualityLevel RenderQuality::defaultFor(std::string_view renderer) {
    // Mesa's llvmpipe, softpipe and old swrast, Google's SwiftShader, Microsoft's and Apple's
    // fallbacks.
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader",
                                      "GDI Generic", "Software Renderer"}) {
        // Matches anywhere in the name, case-sensitively; an empty or unrecognised name ends up
        // High.
        if (renderer.find(software) != std::string_view::npos) {
            return QualityLevel::Low;
        }
    }
    return QualityLevel::High;
}

QualityLevel RenderQuality::machineDefault() {
    return machineLevel;
}

void RenderQuality::setMachineDefault(QualityLevel level) {
    machineLevel = level;
}

QualityLevel RenderQuality::chosen() {
    // An unset entry comes back as the default's name; unknown text fails parse() and gets the
    // default there.
    const std::string saved =
        Settings::instance().getString(SETTING_KEY, std::string(nameOf(machineLevel)));
    return parse(saved).value_or(machineLevel);
}

}  // namespace engine
