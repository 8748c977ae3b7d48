#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Component;
class SequenceScheduler;

enum class WaitKind : std::uint8_t {
    None,         // not waiting: runs on the next resume pass
    GameSeconds,  // scaled game time; frozen while the time scale is 0
    RealSeconds,  // the real-time clock
    NextFrame,
    EndOfFrame,
    Condition,
    Sequence,  // a nested sequence finishing
};

namespace detail {
struct SequenceSlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation
};

struct SequencePromiseBase {
    WaitKind waitKind = WaitKind::None;
    double wakeAt = 0.0;
    std::uint64_t frame = 0;
    bool (*condition)(void*) = nullptr;
    void* conditionContext = nullptr;
    bool conditionExpected = true;
    SequenceSlotId child;
};
}  // namespace detail

// A timed sequence: a coroutine owned by a component (or by the engine) that waits on the main
// loop.
//     Sequence blink() { while (true) { toggle(); co_await waitSeconds(0.5f); } }
//     handle_ = startSequence(blink());
class [[nodiscard]] Sequence {
  public:
    struct promise_type : detail::SequencePromiseBase {
        // Frames are recycled by size, so that restarting a sequence allocates nothing once a
        // frame of its size has been freed.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    // Awaiting a sequence starts it under the same owner and resumes when it has finished.
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> waiting) {
        return suspendOnChild(waiting.promise());
    }
    void await_resume() const noexcept {}

  private:
    friend class SequenceScheduler;
    explicit Sequence(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }
    bool suspendOnChild(detail::SequencePromiseBase& waiting);

    Handle handle_;
};

// Keeps track of a started sequence. A copy is an empty handle: copying a component must not share
// its running sequences.
class SequenceHandle {
  public:
    SequenceHandle() = default;
    SequenceHandle(const SequenceHandle&) {}
    SequenceHandle& operator=(const SequenceHandle& other) {
        if (this != &other) {
            id_ = {};
        }
        return *this;
    }
    SequenceHandle(SequenceHandle&& other) noexcept : id_(std::exchange(other.id_, {})) {}
    SequenceHandle& operator=(SequenceHandle&& other) noexcept {
        id_ = std::exchange(other.id_, {});
        return *this;
    }

    bool running() const;
    explicit operator bool() const { return running(); }
    // Stops at once; a sequence stopping itself ends at its next wait.
    void stop();

  private:
    friend class SequenceScheduler;
    friend class Sequence;
    explicit SequenceHandle(detail::SequenceSlotId id) : id_(id) {}
    detail::SequenceSlotId id_;
};

namespace detail {
template <WaitKind Kind>
struct TimedWait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) const noexcept {
        suspendTimed(handle.promise(), Kind, seconds);
    }
    void await_resume() const noexcept {}
};

template <WaitKind Kind>
struct FrameWait {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) const noexcept {
        suspendFrame(handle.promise(), Kind);
    }
    void await_resume() const noexcept {}
};

template <class Predicate>
struct ConditionWait {
    Predicate predicate;
    bool expected;
    bool await_ready() { return static_cast<bool>(predicate()) == expected; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) noexcept {
        auto& promise = handle.promise();
        promise.waitKind = WaitKind::Condition;
        promise.condition = [](void* context) {
            return static_cast<bool>((*static_cast<Predicate*>(context))());
        };
        promise.conditionContext = &predicate;
        promise.conditionExpected = expected;
    }
    void await_resume() const noexcept {}
};

void suspendTimed(SequencePromiseBase& promise, WaitKind kind, float seconds) noexcept;
void suspendFrame(SequencePromiseBase& promise, WaitKind kind) noexcept;
}  // namespace detail

// What a sequence can wait for.
inline detail::TimedWait<WaitKind::GameSeconds> waitSeconds(float seconds) {
    return {seconds};
}
inline detail::TimedWait<WaitKind::RealSeconds> waitRealSeconds(float seconds) {
    return {seconds};
}
inline detail::FrameWait<WaitKind::NextFrame> nextFrame() {
    return {};
}
inline detail::FrameWait<WaitKind::EndOfFrame> endOfFrame() {
    return {};
}
template <class Predicate>
detail::ConditionWait<Predicate> waitUntil(Predicate predicate) {
    return {std::move(predicate), true};
}
template <class Predicate>
detail::ConditionWait<Predicate> waitWhile(Predicate predicate) {
    return {std::move(predicate), false};
}

// Runs every sequence. Slots are reused, so waiting allocates nothing once the pool has grown.
class SequenceScheduler {
  public:
    SequenceScheduler();
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    static SequenceScheduler& current();

    // Runs the sequence up to its first wait. The owner may be null for the engine's own sequences.
    SequenceHandle start(Sequence sequence, Component* owner);
    void stop(detail::SequenceSlotId id);
    bool running(detail::SequenceSlotId id) const;
    void stopAllOf(const Component* owner);

    // The main loop's two resume points.
    void resumeFramePass();
    void resumeEndOfFramePass();

    std::size_t runningCount() const { return slots_.size() - free_.size(); }
    void reserve(std::size_t count);

  private:
    struct Slot {
        Sequence::Handle handle;
        Component* owner = nullptr;
        std::uint32_t generation = 0;
        std::uint32_t activePosition = 0;
        detail::SequenceSlotId parent;
        bool executing = false;
        bool stopRequested = false;
    };

    friend class Sequence;
    detail::SequenceSlotId allocate(Sequence::Handle handle, Component* owner);
    void resume(std::uint32_t index);
    void release(std::uint32_t index);
    bool ready(const Slot& slot, bool endOfFrame) const;
    void resumePass(bool endOfFrame);
    void compact();
    Slot* find(detail::SequenceSlotId id);
    const Slot* find(detail::SequenceSlotId id) const;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> active_;  // slot indices in start order; 0xFFFFFFFF marks a gap
    bool needsCompaction_ = false;
    std::uint32_t executingSlot_ = UINT32_MAX;
    SequenceScheduler* previous_ = nullptr;
};

}  // namespace engine
