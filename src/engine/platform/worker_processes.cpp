// Each worker writes one frame per task to its own pipe: a header (task, whether it succeeded,
// byte count) and the bytes, the result or the reason. The caller polls every pipe, keeps the
// frames that arrive early and hands them on in task order. A worker that closes its pipe before
// its last task is reaped and its exit status becomes the error.
#include "engine/platform/worker_processes.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

namespace engine {
namespace {

// Goes through the pipe as raw memory. That works because both ends are the same program after a
// fork, so size, layout and byte order agree.
struct FrameHeader {
    std::int32_t task;
    std::int32_t ok;
    std::uint64_t size;
};

// A pipe may take fewer bytes than offered, so this loops until all are written. Zero bytes
// succeed without a write, so an empty result sends its header alone.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Stops after sending a failed task's frame, since the caller ends the whole run on it. It must
// not return: the child would fall back into the fork loop of run().
[[noreturn]] void runWorker(int fd, int first, int step, int count,
                            const WorkerProcesses::Work& work) {
    // With 3 workers and 8 tasks, worker 1 does tasks 1, 4 and 7.
    for (int task = first; task < count; task += step) {
        Result<std::string> result = work(task);
        const std::string& bytes = result ? *result : result.error();
        const FrameHeader header{task, result ? 1 : 0, bytes.size()};
        if (!writeAll(fd, &header, sizeof header) || !writeAll(fd, bytes.data(), bytes.size()) ||
            !result) {
            break;
        }
    }
    ::close(fd);
    // Not exit(): the copy of the caller's state must not flush or tear anything down twice.
    ::_exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    int nextTask = 0;  // the task whose result comes next from it
    // Bytes read from the pipe that do not make up a whole frame yet.
    std::string pending;
};

// Expects a status from waitpid without WUNTRACED, which reports ended processes only, so one not
// killed by a signal has exited.
std::string howItEnded(int status) {
    if (WIFSIGNALED(status)) {
        return fmt::format("was killed by signal {} ({})", WTERMSIG(status),
                           ::strsignal(WTERMSIG(status)));
    }
    return fmt::format("exited with status {}", WEXITSTATUS(status));
}

// Closes the pipes and reaps the workers, killing them first when the run is cut short.
void endAll(std::vector<Worker>& workers, bool kill) {
    for (Worker& worker : workers) {
        // -1 marks a pipe already closed or a slot never started, so a half-filled pool can be
        // passed in.
        if (worker.fd >= 0) {
            ::close(worker.fd);
            worker.fd = -1;
        }
        // The test also protects other processes: kill() with a pid of -1 signals every process it
        // may reach.
        if (worker.pid > 0) {
            if (kill) {
                ::kill(worker.pid, SIGKILL);
            }
            int status = 0;
            ::waitpid(worker.pid, &status, 0);
            worker.pid = -1;
        }
    }
}

}  // namespace

Result<void> WorkerProcesses::run(int workers, int count, const Work& work, const Done& done) {
    if (workers <= 1 || count <= 1) {
        for (int task = 0; task < count; ++task) {
            Result<std::string> result = work(task);
            if (!result) {
                return result.failure();
            }
            done(task, std::move(*result));
        }
        return {};
    }
    // Leaves no worker without a task. The lowered number is also the step between a worker's
    // tasks, on both sides of the pipe.
    workers = std::min(workers, count);
    // What is buffered now would otherwise be written once more by every worker.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    std::vector<Worker> pool(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            // Copied first, as the system calls in endAll can overwrite errno.
            const std::string reason = std::strerror(errno);
            endAll(pool, true);
            return Error{"cannot make a pipe for a worker process: " + reason};
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            const std::string reason = std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            endAll(pool, true);
            return Error{"cannot start a worker process: " + reason};
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The child inherits the read ends of the pipes made before its own and has no use for
            // them.
            for (int earlier = 0; earlier < w; ++earlier) {
                ::close(pool[static_cast<std::size_t>(earlier)].fd);
            }
            runWorker(fds[1], w, workers, count, work);
        }
        ::close(fds[1]);
        // The caller's write end is closed before the next fork, so the worker holds the only one
        // and its pipe reads as ended once it exits.
        pool[static_cast<std::size_t>(w)] = Worker{pid, fds[0], w, {}};
    }

    // Results that came ahead of their turn, by task.
    std::map<int, std::string> arrived;
    int next = 0;
    const auto fail = [&](std::string reason) -> Result<void> {
        endAll(pool, true);
        return Error{std::move(reason)};
    };
    while (next < count) {
        std::vector<pollfd> watched;
        std::vector<std::size_t> owners;
        for (std::size_t w = 0; w < pool.size(); ++w) {
            if (pool[w].fd >= 0) {
                watched.push_back({pool[w].fd, POLLIN, 0});
                owners.push_back(w);
            }
        }
        // Polling no pipes without a timeout would wait forever.
        if (watched.empty()) {
            return fail(fmt::format("no worker gave the result of task {}", next));
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::string("cannot wait for the worker processes: ") +
                        std::strerror(errno));
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the
            // read below then returns 0.
            if (watched[i].revents == 0) {
                continue;
            }
            Worker& worker = pool[owners[i]];
            char chunk[1 << 16];
            const ssize_t got = ::read(worker.fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got > 0) {
                worker.pending.append(chunk, static_cast<std::size_t>(got));
                // One read can bring several frames or part of one. With a 16-byte header and 100
                // bytes of result, nothing is taken out until 116 bytes are there.
                while (worker.pending.size() >= sizeof(FrameHeader)) {
                    FrameHeader header;
                    std::memcpy(&header, worker.pending.data(), sizeof header);
                    if (worker.pending.size() < sizeof header + header.size) {
                        break;
                    }
                    std::string bytes = worker.pending.substr(sizeof header, header.size);
                    worker.pending.erase(0, sizeof header + header.size);
                    if (header.task != worker.nextTask) {
                        return fail(fmt::format("a worker gave task {} when task {} was due",
                                                header.task, worker.nextTask));
                    }
                    // Ends the run even while earlier tasks are still out; results waiting in
                    // `arrived` are dropped.
                    if (!header.ok) {
                        return fail(std::move(bytes));
                    }
                    arrived.emplace(header.task, std::move(bytes));
                    worker.nextTask += workers;
                }
                continue;
            }
            // The pipe closed: the worker is done or dead.
            ::close(worker.fd);
            worker.fd = -1;
            int status = 0;
            ::waitpid(worker.pid, &status, 0);
            // Once reaped, the pid may be given to another process, so endAll must not signal it.
            worker.pid = -1;
            // With 8 tasks and 3 workers, worker 1 ends properly with nextTask at 10. Bytes left
            // over mean a frame was cut short.
            const bool finished = worker.nextTask >= count && worker.pending.empty();
            if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                return fail(
                    fmt::format("the worker of task {} {}", worker.nextTask, howItEnded(status)));
            }
        }
        // If tasks 1 and 2 came early, the arrival of task 0 hands on all three here.
        for (auto found = arrived.find(next); found != arrived.end(); found = arrived.find(next)) {
            done(next, std::move(found->second));
            arrived.erase(found);
            ++next;
        }
    }
    // All results are in, but some workers may still be closing down, so they are waited for and
    // not killed.
    endAll(pool, false);
    return {};
}

}  // namespace engine
