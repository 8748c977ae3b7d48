#pragma once

// Pieces the GL back end's files share.
namespace engine {

extern const char* const UI_VS;
extern const char* const UI_FS;
// Compiles and links; errors are logged.
unsigned linkShaderProgram(const char* vertex, const char* fragment);

}  // namespace engine
