#include "engine/render/render_quality.hpp"

namespace engine {

RenderQuality RenderQuality::of(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            return {0, 0.75f};
        case QualityLevel::Medium:
            return {2, 1.0f};
        case QualityLevel::High:
            break;
    }
    return {4, 1.0f};
}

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

}  // namespace engine
