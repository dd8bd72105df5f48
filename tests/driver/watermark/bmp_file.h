// BMP files built byte by byte for the overlay tests, and the pieces of a device the
// watermark is drawn on: a memory DC whose bitmap the test can read.
#pragma once

#include <win/windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace wmtest {

struct BmpSpec {
  uint32_t header = 40;  // 12 (core), 40, or longer
  int32_t width = 8;
  int32_t height = 8;    // negative: top-down
  uint16_t bpp = 1;
  int32_t ppm = 0;       // pixels per metre, 0 = unknown
  bool black = true;     // every pixel black (index 0 is black), else white
};

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A whole, well-formed file: black at index 0 and white at index 1 for palette depths.
inline std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  const uint32_t colors = s.bpp <= 8 ? 1u << s.bpp : 0;
  const uint32_t entry = s.header == 12 ? 3 : 4;
  const uint32_t rows = static_cast<uint32_t>(s.height < 0 ? -s.height : s.height);
  const uint32_t stride = (static_cast<uint32_t>(s.width) * s.bpp + 31) / 32 * 4;
  const uint32_t offset = 14 + s.header + colors * entry;
  std::vector<uint8_t> v(offset + stride * rows, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  Put32(v, 10, offset);
  Put32(v, 14, s.header);
  if (s.header == 12) {
    Put16(v, 18, static_cast<uint32_t>(s.width));
    Put16(v, 20, static_cast<uint32_t>(s.height));
    Put16(v, 22, 1);
    Put16(v, 24, s.bpp);
  } else {
    Put32(v, 18, static_cast<uint32_t>(s.width));
    Put32(v, 22, static_cast<uint32_t>(s.height));
    Put16(v, 26, 1);
    Put16(v, 28, s.bpp);
    Put32(v, 38, static_cast<uint32_t>(s.ppm));
    Put32(v, 42, static_cast<uint32_t>(s.ppm));
  }
  uint8_t* table = v.data() + 14 + s.header;
  for (uint32_t i = 0; i < colors; ++i) {
    const uint8_t c = i == 0 ? 0 : 0xFF;
    std::memset(table + i * entry, c, 3);
  }
  // Index 0 everywhere is black; all ones is white (the last index, or white in true colour).
  const uint8_t fill = s.black ? 0x00 : 0xFF;
  std::memset(v.data() + offset, fill, stride * rows);
  return v;
}

}  // namespace wmtest
