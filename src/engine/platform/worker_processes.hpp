#pragma once

#include <functional>
#include <string>

#include "engine/core/result.hpp"

namespace engine {

// Tasks 0..count-1 spread over forked worker processes, for work that holds process-wide state (a
// Runtime) and so cannot share a process. Worker w takes tasks w, w + workers, w + 2 * workers...
// in that order, each task's result comes back to the calling process as bytes, and `done` sees
// the results in task order, each as soon as it and every one before it are in, whichever worker
// finishes first.
//
// Fork before the calling process builds anything the workers must not share: the workers start
// as copies of it. Call it from a single-threaded process.
struct WorkerProcesses {
    // In a worker: the task's result, or why it failed.
    using Work = std::function<Result<std::string>(int task)>;
    // In the calling process, in task order.
    using Done = std::function<void(int task, std::string result)>;

    // Fails with the reason of the first failure to arrive, as the task gave it, or with how a
    // worker ended when it died before giving its result ("the worker of task 3 was killed by
    // signal 11 (Segmentation fault)"); the other workers are then stopped. With one worker or one
    // task the work runs in this process.
    static Result<void> run(int workers, int count, const Work& work, const Done& done);
};

}  // namespace engine
