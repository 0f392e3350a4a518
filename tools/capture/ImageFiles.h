// Picture files written by the capture: PNG for colour, binary PGM for stencil counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// rgb: width * height * 3 bytes, bottom row first without padding (as glReadPixels gives them
// with a pack alignment of 1). False with the file and the reason in error.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
              std::string& error);

// values: width * height bytes, bottom row first; written top row first with maxval 255.
bool WritePgm(const std::string& path, const std::vector<std::uint8_t>& values, int width,
              int height, std::string& error);

}  // namespace capture
