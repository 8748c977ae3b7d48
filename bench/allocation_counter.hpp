#pragma once

#include <cstddef>

namespace bench {

// Heap allocations made by the whole process so far. Linking allocation_counter.cpp into a
// benchmark replaces the global operator new with one that counts.
std::size_t allocationCount();
// Whether the counting operator new is the one in use (a zero count proves nothing otherwise).
bool countingWorks();

}  // namespace bench
