/*
 * Writes an image as an uncompressed PNG. Each row becomes filter byte 0 followed by 3 bytes per
 * pixel, and the rows are wrapped in a zlib stream of stored deflate blocks ending with an
 * Adler-32 checksum. The file is the PNG signature followed by IHDR, IDAT and IEND chunks, each
 * framed by its length and a CRC-32.
 */
#include "png_rgb.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace rvsheet {
namespace {

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    // Bitwise CRC-32 with the reflected polynomial 0xEDB88320; the mask is all ones exactly when
    // the low bit is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc ^ 0xFFFFFFFF;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The CRC covers the chunk type and data but not the length that precedes them.
void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  Be32(file, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  file.insert(file.end(), body.begin(), body.end());
  Be32(file, Crc32(body));
}

}  // namespace

bool WriteRgbPng(const winplat::user::testing::Image& image, const std::filesystem::path& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.height) * (static_cast<size_t>(image.width) * 3 + 1));
  for (int y = 0; y < image.height; ++y) {
    // Filter type 0 means the row's bytes are stored as they are.
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      // Bits 16 to 23 of each pixel go out first, as the red sample, then green, then blue.
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  // The zlib header: deflate with a 32 KiB window and no preset dictionary.
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  // The Adler-32 checksum of the uncompressed data, placed big-endian after the last block.
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  // A stored block holds at most 65535 bytes, so a 1000 x 1000 image (3,001,000 bytes) takes 46
  // blocks. Only the last block has the final flag set, and each length is followed by its ones'
  // complement.
  for (size_t off = 0; off < raw.size(); off += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - off);
    z.push_back(off + n >= raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(off), raw.begin() + static_cast<std::ptrdiff_t>(off + n));
  }
  Be32(z, (b << 16) | a);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Be32(header, static_cast<uint32_t>(image.width));
  Be32(header, static_cast<uint32_t>(image.height));
  // Bit depth 8, colour type 2 (RGB), and compression, filter and interlace methods 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace rvsheet
