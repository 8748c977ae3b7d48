/*
 * Steps the runtime by the same fixed time until the count is reached, checking for stop() before
 * each frame.
 */
#include "engine/app/headless_runner.hpp"

#include "engine/core/runtime.hpp"

namespace engine {

std::uint64_t HeadlessRunner::run(std::optional<std::uint64_t> frames) {
    std::uint64_t count = 0;
    while ((!frames || count < *frames) && !stopRequested_) {
        runtime_.frame(FRAME_TIME);
        ++count;
    }
    return count;
}

}  // namespace engine
