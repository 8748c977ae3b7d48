/*
 * Runs coroutines as cooperative tasks on the main loop. Starting a sequence moves its frame into
 * a scheduler slot and runs it up to its first wait; co_await records the wait in the promise, and
 * the two resume passes ask ready() whether to go on. Slots are named by index and generation, so
 * an id kept after its sequence has ended matches nothing. The active list holds slot indices in
 * start order, and ended sequences leave gaps in it until a pass is over. Since a resumed sequence
 * can start or stop others, references into slots_ must not be kept across a resume.
 */
#include "engine/core/sequence.hpp"

#include <exception>
#include <new>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
// Stands for a hole in active_ and, in executingSlot_, for no sequence running.
constexpr std::uint32_t GAP = UINT32_MAX;
// The constructor sets this and the destructor puts the previous one back, so nested schedulers
// must be destroyed in reverse order.
SequenceScheduler* currentScheduler = nullptr;

// Freed coroutine frames, one list per size rounded up to FRAME_GRAIN; larger frames go to the
// heap each time. The lists keep as many frames as were ever alive at once. Each thread keeps its
// own, so no lock is needed; a frame freed on another thread than it was made on just moves list.
// Under a sanitizer every frame goes back to the heap, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool RECYCLE_FRAMES = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool RECYCLE_FRAMES = false;
#else
constexpr bool RECYCLE_FRAMES = true;
#endif
#else
constexpr bool RECYCLE_FRAMES = true;
#endif
constexpr std::size_t FRAME_GRAIN = 64;
constexpr std::size_t FRAME_CLASSES = 16;  // frames up to 1 KiB

class FramePool {
  public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool() {
        for (FreeFrame*& head : heads_) {
            while (head) {
                ::operator delete(std::exchange(head, head->next));
            }
        }
        closed_ = true;  // frames freed during thread exit go straight back to the heap
    }

    // Rounds up: 64 bytes give class 1, 65 give class 2.
    static std::size_t sizeClass(std::size_t size) {
        return (size + FRAME_GRAIN - 1) / FRAME_GRAIN;
    }

    // A new block gets the full size of its class, so it can later serve another size of that
    // class: 100 bytes are class 2 and take 128, which also fits a frame of 120.
    void* take(std::size_t size) {
        const std::size_t index = sizeClass(size);
        if (RECYCLE_FRAMES && index < FRAME_CLASSES && !closed_) {
            if (FreeFrame* frame = heads_[index]) {
                heads_[index] = frame->next;
                return frame;
            }
            return ::operator new(index* FRAME_GRAIN);
        }
        return ::operator new(size);
    }

    // The size must be the one passed to take(), or the block would join the list of another
    // class.
    void give(void* memory, std::size_t size) noexcept {
        const std::size_t index = sizeClass(size);
        if (RECYCLE_FRAMES && index < FRAME_CLASSES) {
            if (closed_) {
                ::operator delete(memory);
                return;
            }
            // The list node is built inside the freed block, so keeping it needs no further
            // memory.
            heads_[index] = new (memory) FreeFrame{heads_[index]};
            return;
        }
        ::operator delete(memory);
    }

  private:
    struct FreeFrame {
        FreeFrame* next;
    };
    FreeFrame* heads_[FRAME_CLASSES] = {};
    bool closed_ = false;
};

thread_local FramePool framePool;
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    return framePool.take(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    framePool.give(frame, size);
}

// Rethrows to learn the type of the exception, then swallows it. The coroutine goes on to its
// final suspend and counts as done, so its slot is released and a waiting parent resumes as after
// a normal end.
void Sequence::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::exception(std::string("sequence stopped by an exception: ") + error.what());
    } catch (...) {
        Log::exception("sequence stopped by an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// A handle is left here only if the sequence was never started; release() empties it when a slot
// takes over the frame.
Sequence::~Sequence() {
    if (handle_) {
        handle_.destroy();
    }
}

// Runs the child at once, inside the parent's own suspension. The slots are indexed afresh after
// start(), which may have grown the pool; the promise lives in the coroutine frame and does not
// move.
bool Sequence::suspendOnChild(detail::SequencePromiseBase& waiting) {
    SequenceScheduler& scheduler = SequenceScheduler::current();
    Component* owner = scheduler.executingSlot_ != GAP
                           ? scheduler.slots_[scheduler.executingSlot_].owner
                           : nullptr;
    SequenceHandle child = scheduler.start(std::move(*this), owner);
    if (!child.running()) {
        return false;  // finished without waiting: carry on at once
    }
    waiting.waitKind = WaitKind::Sequence;
    waiting.child = child.id_;
    if (scheduler.executingSlot_ != GAP) {
        // Linked only once the child is known to be waiting. A child that ends in its first run
        // has no parent to resume; returning false lets the parent carry on instead.
        scheduler.slots_[child.id_.index].parent = {
            scheduler.executingSlot_, scheduler.slots_[scheduler.executingSlot_].generation};
    }
    return true;
}

bool SequenceHandle::running() const {
    return currentScheduler && currentScheduler->running(id_);
}

void SequenceHandle::stop() {
    if (currentScheduler) {
        currentScheduler->stop(id_);
    }
    // The emptied id has generation 0, so running() is false at once, even for a sequence that
    // stops itself and still has code to run before its next wait.
    id_ = {};
}

namespace detail {
// Stores an absolute time: 0.5 seconds asked for at 10.0 give 10.5, and the first frame pass at or
// after that resumes it. Zero seconds still suspend until a later frame pass.
void suspendTimed(SequencePromiseBase& promise, WaitKind kind, float seconds) noexcept {
    promise.waitKind = kind;
    const double now = kind == WaitKind::RealSeconds ? Time::realtimeSinceStartup() : Time::time();
    promise.wakeAt = now + static_cast<double>(seconds);
}

// NextFrame needs a count above the stored one: a wait begun in frame 7 ends in frame 8 at the
// earliest, even if another pass runs in frame 7.
void suspendFrame(SequencePromiseBase& promise, WaitKind kind) noexcept {
    promise.waitKind = kind;
    promise.frame = Time::frameCount();
}
}  // namespace detail

SequenceScheduler::SequenceScheduler() : previous_(currentScheduler) {
    currentScheduler = this;
}

SequenceScheduler::~SequenceScheduler() {
    for (Slot& slot : slots_) {
        if (slot.handle) {
            slot.handle.destroy();
        }
    }
    currentScheduler = previous_;
}

// A scheduler must exist by now; the pointer is not checked.
SequenceScheduler& SequenceScheduler::current() {
    return *currentScheduler;
}

// The active list can still outgrow this: a slot reused before compaction gets a new entry while
// its old one remains as a gap.
void SequenceScheduler::reserve(std::size_t count) {
    slots_.reserve(count);
    free_.reserve(count);
    active_.reserve(count);
}

detail::SequenceSlotId SequenceScheduler::allocate(Sequence::Handle handle, Component* owner) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.handle = handle;
    slot.owner = owner;
    slot.parent = {};
    slot.executing = false;
    slot.stopRequested = false;
    // A new generation makes ids from the slot's earlier use stale. On overflow it skips 0, which
    // marks an empty id.
    if (++slot.generation == 0) {
        slot.generation = 1;
    }
    slot.activePosition = static_cast<std::uint32_t>(active_.size());
    active_.push_back(index);
    if (owner) {
        ++owner->runningSequences_;
    }
    return {index, slot.generation};
}

// The sequence may end before this returns, in which case the handle is already stale. An empty
// sequence gives an empty handle.
SequenceHandle SequenceScheduler::start(Sequence sequence, Component* owner) {
    Sequence::Handle handle = sequence.release();
    if (!handle) {
        return {};
    }
    const detail::SequenceSlotId id = allocate(handle, owner);
    resume(id.index);
    return SequenceHandle(id);
}

SequenceScheduler::Slot* SequenceScheduler::find(detail::SequenceSlotId id) {
    if (id.generation == 0 || id.index >= slots_.size()) {
        return nullptr;
    }
    Slot& slot = slots_[id.index];
    return slot.handle && slot.generation == id.generation ? &slot : nullptr;
}

const SequenceScheduler::Slot* SequenceScheduler::find(detail::SequenceSlotId id) const {
    return const_cast<SequenceScheduler*>(this)->find(id);
}

// False as soon as a stop is requested, though the sequence may still be executing.
bool SequenceScheduler::running(detail::SequenceSlotId id) const {
    const Slot* slot = find(id);
    return slot && !slot->stopRequested;
}

void SequenceScheduler::stop(detail::SequenceSlotId id) {
    Slot* slot = find(id);
    if (!slot || slot->stopRequested) {
        return;
    }
    // A frame cannot be destroyed while its code runs, so this leaves a request that resume()
    // carries out.
    if (slot->executing) {
        slot->stopRequested = true;  // released when it next waits
        return;
    }
    // The child's id is copied first, as the promise dies with the frame. Stopping the child in
    // turn takes down the whole chain of nested waits.
    const auto& promise = slot->handle.promise();
    const detail::SequenceSlotId child =
        promise.waitKind == WaitKind::Sequence ? promise.child : detail::SequenceSlotId{};
    release(id.index);
    stop(child);
}

void SequenceScheduler::stopAllOf(const Component* owner) {
    if (!owner || owner->runningSequences_ == 0) {
        return;
    }
    // Goes by index because stop() changes the list's entries. A sequence that is executing is
    // only flagged and still counted, so the list's end must bound the loop too.
    for (std::size_t i = 0; i < active_.size() && owner->runningSequences_ > 0; ++i) {
        const std::uint32_t index = active_[i];
        if (index != GAP && slots_[index].owner == owner) {
            stop({index, slots_[index].generation});
        }
    }
}

void SequenceScheduler::release(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.handle.destroy();
    slot.handle = {};
    if (slot.owner) {
        --slot.owner->runningSequences_;
        slot.owner = nullptr;
    }
    // Leaves a gap instead of erasing, so that the other slots' activePosition and the index of a
    // pass in progress stay right.
    active_[slot.activePosition] = GAP;
    needsCompaction_ = true;
    free_.push_back(index);
}

void SequenceScheduler::resume(std::uint32_t index) {
    // Resumes nest: if slot 3 starts slot 5, this goes from 3 to 5 and back to 3, which keeps the
    // owner and parent of nested sequences right.
    const std::uint32_t previous = executingSlot_;
    executingSlot_ = index;
    slots_[index].executing = true;
    {
        Sequence::Handle handle = slots_[index].handle;
        // Clears the old wait, so that what is read after the resume was set during this run.
        handle.promise().waitKind = WaitKind::None;
        handle.resume();
    }
    executingSlot_ = previous;
    Slot& slot = slots_[index];  // the pool may have grown while it ran
    slot.executing = false;
    // Carries out a stop requested during the run, along with a child the sequence has just begun
    // to wait for.
    if (slot.stopRequested) {
        const auto& promise = slot.handle.promise();
        const detail::SequenceSlotId child =
            promise.waitKind == WaitKind::Sequence ? promise.child : detail::SequenceSlotId{};
        release(index);
        stop(child);
        return;
    }
    if (!slot.handle.done()) {
        return;
    }
    const detail::SequenceSlotId parent = slot.parent;
    release(index);
    // A sequence waiting on this one goes on in the same pass.
    if (Slot* waiting = find(parent); waiting && !waiting->executing &&
                                      waiting->handle.promise().waitKind == WaitKind::Sequence) {
        // find() has rejected a parent that was stopped meanwhile. If the parent now ends too, the
        // recursion goes on to its own parent, so a nested chain can finish in one pass.
        resume(parent.index);
    }
}

// The end-of-frame pass resumes just EndOfFrame waits and parents whose child is gone; the rest
// belong to the frame pass.
bool SequenceScheduler::ready(const Slot& slot, bool endOfFrame) const {
    const auto& promise = slot.handle.promise();
    switch (promise.waitKind) {
        case WaitKind::None:
            return !endOfFrame;
        case WaitKind::GameSeconds:
            return !endOfFrame && Time::time() >= promise.wakeAt;
        case WaitKind::RealSeconds:
            return !endOfFrame && Time::realtimeSinceStartup() >= promise.wakeAt;
        case WaitKind::NextFrame:
            return !endOfFrame && Time::frameCount() > promise.frame;
        case WaitKind::EndOfFrame:
            return endOfFrame;
        case WaitKind::Condition:
            // The context points at the predicate inside the awaiter, which the suspended frame
            // keeps alive.
            return !endOfFrame &&
                   promise.condition(promise.conditionContext) == promise.conditionExpected;
        case WaitKind::Sequence:
            // Also catches a child that was stopped, since release() does not resume the parent.
            return !running(promise.child);
    }
    return false;
}

void SequenceScheduler::resumePass(bool endOfFrame) {
    // Sequences started during the pass wait for the next one.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = active_[i];
        if (index == GAP) {
            continue;
        }
        // Not to be used after resume(), which may move the slots.
        const Slot& slot = slots_[index];
        if (!slot.executing && !slot.stopRequested && ready(slot, endOfFrame)) {
            resume(index);
        }
    }
    // Must wait until the loop is over, as it shifts the entries the loop counts through.
    compact();
}

void SequenceScheduler::resumeFramePass() {
    resumePass(false);
}
void SequenceScheduler::resumeEndOfFramePass() {
    resumePass(true);
}

// Packs the list in place and keeps start order: {4, GAP, 7} becomes {4, 7}, and slot 7's position
// drops from 2 to 1.
void SequenceScheduler::compact() {
    if (!needsCompaction_) {
        return;
    }
    std::size_t kept = 0;
    for (std::uint32_t index : active_) {
        if (index != GAP) {
            slots_[index].activePosition = static_cast<std::uint32_t>(kept);
            active_[kept++] = index;
        }
    }
    active_.resize(kept);
    needsCompaction_ = false;
}

}  // namespace engine
