#pragma once

namespace engine {

// Makes the toolkit's components authorable in scene and template files.
void registerUiToolkitTypes();

}  // namespace engine
