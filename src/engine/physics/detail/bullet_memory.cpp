// Bullet's memory: small blocks are kept for reuse instead of going back to the heap.
//
// A pooled object that comes back into the world is added to Bullet again, and Bullet makes a
// broadphase entry and tree nodes for it each time (and frees them when it leaves), so a steady
// battle would allocate at every cast. Bullet lets a program give it the allocator under all its
// memory (btAlignedAllocSetCustom); ours keeps freed blocks of up to MAX_BLOCK bytes on free
// lists by size, in steps of GRAIN, and takes from them first. A block's size is what malloc
// says it can hold, so blocks Bullet had before the allocator was set are recycled alike, and
// every block stays an ordinary malloc block. Lists hold at most MAX_KEPT blocks each. A spin
// lock guards them, as Bullet may run on any thread. Under a sanitizer Bullet keeps the heap, so
// that a use after free is still caught.
#include "engine/physics/detail/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace engine::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool RECYCLE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool RECYCLE = false;
#else
constexpr bool RECYCLE = true;
#endif
#else
constexpr bool RECYCLE = true;
#endif

constexpr std::size_t GRAIN = 16;
constexpr std::size_t MAX_BLOCK = 1024;
constexpr std::size_t LISTS = MAX_BLOCK / GRAIN + 1;
constexpr std::size_t MAX_KEPT = 4096;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data, never destroyed: Bullet objects freed during the program's exit still find it.
struct Lists {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    FreeBlock* heads[LISTS] = {};
    std::size_t counts[LISTS] = {};
};
Lists lists;

class Lock {
  public:
    Lock() {
        while (lists.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { lists.busy.clear(std::memory_order_release); }
};

void* allocate(std::size_t size) {
    const std::size_t list = (size + GRAIN - 1) / GRAIN;
    if (list == 0 || list >= LISTS) {
        return std::malloc(size);
    }
    {
        const Lock lock;
        if (FreeBlock* block = lists.heads[list]) {
            lists.heads[list] = block->next;
            --lists.counts[list];
            return block;
        }
    }
    return std::malloc(list * GRAIN);
}

void release(void* memory) {
    if (!memory) {
        return;
    }
    // Any block that holds list * GRAIN bytes serves that list.
    const std::size_t list = malloc_usable_size(memory) / GRAIN;
    if (list > 0 && list < LISTS) {
        const Lock lock;
        if (lists.counts[list] < MAX_KEPT) {
            lists.heads[list] = new (memory) FreeBlock{lists.heads[list]};
            ++lists.counts[list];
            return;
        }
    }
    std::free(memory);
}

}  // namespace

void recycleBulletMemory() {
    if (RECYCLE) {
        static std::once_flag once;
        std::call_once(once, [] { btAlignedAllocSetCustom(&allocate, &release); });
    }
}

}  // namespace engine::detail
