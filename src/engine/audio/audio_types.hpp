#pragma once

namespace engine {

// Makes the audio components authorable in content files.
void registerAudioTypes();

}  // namespace engine
