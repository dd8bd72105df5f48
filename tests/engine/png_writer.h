// A minimal PNG writer for looking at test output: 1-bit greyscale or 8-bit RGB, stored
// deflate blocks.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace enginetest {

inline uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFF) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc;
}

// rows: top-down, already packed for the bit depth and colour type given.
inline bool WritePngRows(const std::string& path, uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                         const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> raw;
  for (const auto& r : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), r.begin(), r.end());
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  for (size_t off = 0; off < raw.size() || off == 0; off += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - off);
    bool last = off + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8)), z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + off, raw.begin() + off + n);
    if (last) break;
  }
  uint32_t adler = (b << 16) | a;
  for (int i = 3; i >= 0; --i) z.push_back(uint8_t(adler >> (8 * i)));
  std::ofstream f(path, std::ios::binary);
  auto be32 = [&](uint32_t v) { for (int i = 3; i >= 0; --i) f.put(char(v >> (8 * i))); };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(uint32_t(data.size()));
    std::vector<uint8_t> t(type, type + 4);
    t.insert(t.end(), data.begin(), data.end());
    f.write(reinterpret_cast<const char*>(t.data()), std::streamsize(t.size()));
    be32(Crc32(t.data(), t.size()) ^ 0xFFFFFFFF);
  };
  f.write("\x89PNG\r\n\x1a\n", 8);
  std::vector<uint8_t> ihdr = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                               uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                               bitDepth, colourType, 0, 0, 0};
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  return bool(f);
}

// rows: top-down, each (width + 7) / 8 bytes, 1 = white.
inline bool WriteMonoPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<std::vector<uint8_t>>& rows) {
  return WritePngRows(path, width, height, 1, 0, rows);
}

// pixels: top-down 0x00RRGGBB.
inline bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  std::vector<std::vector<uint8_t>> rows(height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t p = pixels[size_t(y) * width + x];
      rows[y].insert(rows[y].end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
  return WritePngRows(path, width, height, 8, 2, rows);
}

}  // namespace enginetest
