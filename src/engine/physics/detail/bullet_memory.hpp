#pragma once

namespace engine::detail {

// Hands Bullet's small allocations to a recycling allocator, once per process (the physics
// system does it when it starts). See bullet_memory.cpp.
void recycleBulletMemory();

}  // namespace engine::detail
