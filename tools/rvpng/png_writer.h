#pragma once
// PNG files of what the project draws (decoded pages, painted windows, test pictures), written
// through libpng, compressed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rvpng {

// A 1-bit raster, rows top-down `stride` bytes apart, leftmost pixel in the top bit. With
// `oneIsBlack` a set bit is black (printer rasters); otherwise a set bit is white. Bits past
// the width are ignored.
struct MonoImage {
  std::uint32_t width = 0, height = 0;
  const std::uint8_t* rows = nullptr;
  std::size_t stride = 0;
  bool oneIsBlack = true;
};

// Pixels 0x00RRGGBB, rows top-down `stride` pixels apart.
struct RgbImage {
  std::uint32_t width = 0, height = 0;
  const std::uint32_t* pixels = nullptr;
  std::size_t stride = 0;
};

// The file's bytes; empty with *error set when the image is not one PNG can hold.
std::vector<std::uint8_t> Encode(const MonoImage& image, std::string* error = nullptr);
std::vector<std::uint8_t> Encode(const RgbImage& image, std::string* error = nullptr);

// Writes the file; false with *error set (nothing is left behind on failure).
bool Write(const std::string& path, const MonoImage& image, std::string* error = nullptr);
bool Write(const std::string& path, const RgbImage& image, std::string* error = nullptr);

}  // namespace rvpng
