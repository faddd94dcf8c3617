// A small PNG writer (uncompressed deflate blocks) for window screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

/// Writes 8-bit RGB pixels (rows top to bottom, 3 bytes a pixel, no padding) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error);

}  // namespace engine::sdl
