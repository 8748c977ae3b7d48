#include "engine/platform/worker_processes.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using engine::WorkerProcesses;

// Later tasks finish first (the early ones sleep longest), yet the results come in task order and
// each is the one its task made, however many workers share them.
TEST(WorkerProcesses, ResultsComeInTaskOrderWhicheverWorkerFinishesFirst) {
    for (const int workers : {1, 2, 3, 8}) {
        std::vector<int> order;
        std::vector<std::string> results;
        const auto ran = WorkerProcesses::run(
            workers, 6,
            [](int task) -> engine::Result<std::string> {
                ::usleep(static_cast<useconds_t>((6 - task) * 2000));
                return "result " + std::to_string(task) + " from " + std::to_string(::getpid());
            },
            [&](int task, std::string result) {
                order.push_back(task);
                results.push_back(std::move(result));
            });
        ASSERT_TRUE(ran) << ran.error();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5})) << workers << " workers";
        for (int task = 0; task < 6; ++task) {
            EXPECT_EQ(results[task].rfind("result " + std::to_string(task) + " from ", 0), 0u)
                << results[task];
        }
        const bool inThisProcess = results[0].ends_with(" from " + std::to_string(::getpid()));
        EXPECT_EQ(inThisProcess, workers == 1) << workers << " workers";
    }
}

// A task that fails or a worker that dies ends the run with the reason, and nothing past the
// failed task reaches the caller.
TEST(WorkerProcesses, AFailedTaskOrADeadWorkerEndsTheRunWithTheReason) {
    struct Case {
        const char* name;
        bool kill;  // the worker dies instead of failing the task
        const char* reason;
    };
    for (const Case c : {Case{"fails", false, "task 3 could not be done"},
                         Case{"dies", true, "the worker of task 3 was killed by signal 9"}}) {
        int lastDone = -1;
        const auto ran = WorkerProcesses::run(
            2, 8,
            [&c](int task) -> engine::Result<std::string> {
                if (task == 3) {
                    if (c.kill) {
                        ::raise(SIGKILL);
                    }
                    return engine::Error{"task 3 could not be done"};
                }
                return std::string("fine");
            },
            [&](int task, std::string) { lastDone = task; });
        ASSERT_FALSE(ran) << c.name;
        EXPECT_EQ(ran.error().rfind(c.reason, 0), 0u) << c.name << ": " << ran.error();
        EXPECT_LT(lastDone, 3) << c.name;
    }
}

}  // namespace
