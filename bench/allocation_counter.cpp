#include "allocation_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the replaced operators wrongly when it inlines them into std::allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

std::size_t bench::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

bool bench::countingWorks() {
    const std::size_t before = allocationCount();
    ::operator delete(::operator new(1));  // an explicit call is never elided
    return allocationCount() == before + 1;
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
