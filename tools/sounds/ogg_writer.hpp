#pragma once

#include <filesystem>
#include <string>

#include "synth.hpp"

namespace sound_tool {

// Encodes a mono buffer as Ogg Vorbis (variable bit rate at `quality`, -0.1..1) with a fixed
// stream serial number, so the same samples always give the same file. False with `error` set
// when encoding or writing fails.
bool writeOgg(const std::filesystem::path& file, const Buffer& samples, int rate, float quality,
              std::string& error);

}  // namespace sound_tool
