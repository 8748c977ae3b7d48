/*
 * Maps each touch phase to fixed text; Canceled leaves the switch for the final return, so a value
 * outside the enum also reads as "Canceled".
 */
#include "engine/input/touch.hpp"

namespace engine {

std::string_view toString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::None:
            return "None";
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            break;
    }
    return "Canceled";
}

}  // namespace engine
