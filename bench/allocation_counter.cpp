#include "allocation_counter.hpp"

// The C allocator's entry points, replaced in the benchmark binary: each counts one allocation and
// hands on to glibc's allocator through its __libc_* names, so memory from either side frees on
// the other. glibc supports replacing malloc by symbol interposition, and the executable's
// definitions win over libc's for every shared library too (libstdc++'s operator new, Bullet's
// btAlignedAlloc, ...). Replacing operator new itself would not reach those libraries' malloc
// calls, nor would -Wl,--wrap, which only rewrites the references of objects linked statically.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* memory, std::size_t size) noexcept;
void __libc_free(void* memory) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
}

namespace {
std::atomic<std::size_t> allocations{0};

void count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}

bool powerOfTwo(std::size_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}
}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count_, std::size_t size) noexcept {
    count();
    return __libc_calloc(count_, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
    if (memory && size == 0) {
        __libc_free(memory);  // realloc(p, 0) frees, as glibc's does
        return nullptr;
    }
    count();
    return __libc_realloc(memory, size);
}

void* reallocarray(void* memory, std::size_t count_, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count_, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(memory, bytes);
}

void free(void* memory) noexcept {
    __libc_free(memory);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    if (!powerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (!powerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    count();
    void* memory = __libc_memalign(alignment, size);
    if (!memory) {
        return ENOMEM;
    }
    *out = memory;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    count();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    count();
    return __libc_pvalloc(size);
}

}  // extern "C"

std::size_t bench::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

namespace {
// Called through volatile pointers, so that the compiler cannot see the pairs and drop them.
struct Kind {
    const char* name;
    void (*allocateAndFree)();
};

template <class F>
F* opaque(F* function) {
    F* volatile hidden = function;
    return hidden;
}

const Kind kinds[] = {
    {"malloc", [] { opaque (&std::free)(opaque(&std::malloc)(24)); }},
    {"calloc", [] { opaque (&std::free)(opaque(&std::calloc)(3, 8)); }},
    {"realloc",
     [] {
         void* memory = opaque(&std::realloc)(nullptr, 16);
         opaque (&std::free)(memory);
     }},
    {"aligned_alloc", [] { opaque (&std::free)(opaque(&std::aligned_alloc)(64, 64)); }},
    {"posix_memalign",
     [] {
         void* memory = nullptr;
         if (opaque(&posix_memalign)(&memory, 64, 100) == 0) {
             opaque (&std::free)(memory);
         }
     }},
    {"operator new",
     [] {
         void* (*allocate)(std::size_t) = &::operator new;
         void (*release)(void*, std::size_t) noexcept = &::operator delete;
         opaque(release)(opaque(allocate)(24), 24);
     }},
    {"operator new[]",
     [] {
         void* (*allocate)(std::size_t) = &::operator new[];
         void (*release)(void*) noexcept = &::operator delete[];
         opaque(release)(opaque(allocate)(24));
     }},
    {"aligned operator new",
     [] {
         void* (*allocate)(std::size_t, std::align_val_t) = &::operator new;
         void (*release)(void*, std::size_t, std::align_val_t) noexcept = &::operator delete;
         opaque(release)(opaque(allocate)(48, std::align_val_t{64}), 48, std::align_val_t{64});
     }},
    {"nothrow operator new",
     [] {
         void* (*allocate)(std::size_t, const std::nothrow_t&) noexcept = &::operator new;
         void (*release)(void*) noexcept = &::operator delete;
         opaque(release)(opaque(allocate)(24, std::nothrow));
     }},
};
}  // namespace

const char* bench::uncountedKind() {
    for (const Kind& kind : kinds) {
        const std::size_t before = allocationCount();
        kind.allocateAndFree();
        if (allocationCount() != before + 1) {
            return kind.name;
        }
    }
    return nullptr;
}

std::size_t bench::allocateOneOfEachKind() {
    for (const Kind& kind : kinds) {
        kind.allocateAndFree();
    }
    return std::size(kinds);
}
