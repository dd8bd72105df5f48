#pragma once
// Uncompressed BMP files (BI_RGB, 1, 4, 8, 24 or 32 bits a pixel, bottom-up or top-down) read
// into pixels for the PNG writer, checked so that a damaged file is refused, never read past.

#include <cstdint>
#include <string>
#include <vector>

namespace rvpng {

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down
};

// Nothing read and *error set when the bytes are not such a file.
bool ReadBmp(const std::vector<std::uint8_t>& file, Picture* out, std::string* error);

// Each pixel becomes a scale x scale square.
Picture Enlarged(const Picture& picture, std::uint32_t scale);

}  // namespace rvpng
