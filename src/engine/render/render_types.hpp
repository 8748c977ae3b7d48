#pragma once

namespace engine {

// Makes the render components and assets authorable in content files.
void registerRenderTypes();

}  // namespace engine
