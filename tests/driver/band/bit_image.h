// 1-bit rows for the pipeline tests: pixel access and random contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace drvtest {

// Pixels are packed 8 to a byte and rows are stride bytes apart; stride may be wider than width
// needs.
struct BitImage {
  size_t width = 0, height = 0, stride = 0;  // stride in bytes
  std::vector<uint8_t> bits;

  BitImage() = default;
  BitImage(size_t w, size_t h, size_t strideBytes, uint8_t fill = 0xFF)
      : width(w), height(h), stride(strideBytes), bits(strideBytes * h, fill) {}
  // The most significant bit comes first: x = 9 reads byte 1 under mask 0x40.
  bool Get(size_t x, size_t y) const { return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1; }
  void Set(size_t x, size_t y, bool v) {
    uint8_t& b = bits[y * stride + x / 8];
    const uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
    b = v ? (b | m) : (b & ~m);
  }
  uint8_t* data() { return bits.data(); }
};

// Every byte is random, the padding beyond width included. A fixed seed makes each test see the
// same image on every run.
inline BitImage RandomImage(size_t w, size_t h, size_t stride, uint32_t seed) {
  BitImage image(w, h, stride);
  std::mt19937 rng(seed);
  for (auto& b : image.bits) b = static_cast<uint8_t>(rng());
  return image;
}

}  // namespace drvtest
