#include "rvpng/bmp_reader.h"

#include <cstddef>

namespace rvpng {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kMinInfoHeader = 40;
// Far above any picture of the project; keeps a damaged size from asking for gigabytes.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

bool ReadBmp(const std::vector<std::uint8_t>& file, Picture* out, std::string* error) {
  if (file.size() < kFileHeader + kMinInfoHeader) return Fail(error, "too short for a BMP file");
  if (file[0] != 'B' || file[1] != 'M') return Fail(error, "not a BMP file");
  const std::uint32_t bitsOffset = U32(file, 10);
  const std::uint32_t infoSize = U32(file, 14);
  if (infoSize < kMinInfoHeader || infoSize > file.size() - kFileHeader)
    return Fail(error, "info header size " + std::to_string(infoSize) + " does not fit the file");
  const auto width = static_cast<std::int32_t>(U32(file, 18));
  const auto rawHeight = static_cast<std::int32_t>(U32(file, 22));
  const std::uint16_t planes = U16(file, 26), bits = U16(file, 28);
  const std::uint32_t compression = U32(file, 30), coloursUsed = U32(file, 46);
  if (planes != 1) return Fail(error, "planes must be 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return Fail(error, std::to_string(bits) + " bits a pixel is not supported");
  if (compression != 0) return Fail(error, "compressed BMP files are not supported");
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return Fail(error, "bad picture size");
  const bool topDown = rawHeight < 0;
  const std::uint32_t w = static_cast<std::uint32_t>(width);
  const std::uint32_t h = static_cast<std::uint32_t>(topDown ? -rawHeight : rawHeight);
  if (std::uint64_t{w} * h > kMaxPixels) return Fail(error, "picture too large");

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    const std::uint32_t entries = coloursUsed ? coloursUsed : most;
    if (entries > most) return Fail(error, "palette of " + std::to_string(entries) + " colours for " +
                                               std::to_string(bits) + " bits a pixel");
    const std::size_t at = kFileHeader + infoSize;
    if (at + std::size_t{entries} * 4 > bitsOffset || bitsOffset > file.size())
      return Fail(error, "palette does not fit before the pixels");
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::size_t e = at + 4 * i;
      palette.push_back(std::uint32_t{file[e + 2]} << 16 | std::uint32_t{file[e + 1]} << 8 | file[e]);
    }
  }
  const std::size_t stride = (std::size_t{w} * bits + 31) / 32 * 4;
  if (bitsOffset < kFileHeader + infoSize || bitsOffset > file.size() ||
      (file.size() - bitsOffset) / stride < h)
    return Fail(error, "pixels run past the end of the file");

  Picture picture;
  picture.width = w;
  picture.height = h;
  picture.pixels.resize(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = file.data() + bitsOffset + stride * (topDown ? y : h - 1 - y);
    std::uint32_t* to = picture.pixels.data() + std::size_t{w} * y;
    for (std::uint32_t x = 0; x < w; ++x) {
      if (bits >= 24) {
        const std::uint8_t* p = row + std::size_t{x} * (bits / 8);
        to[x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        continue;
      }
      const std::size_t bit = std::size_t{x} * bits;
      const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      if (index >= palette.size())
        return Fail(error, "pixel " + std::to_string(x) + "," + std::to_string(y) + " names colour " +
                               std::to_string(index) + " of a palette of " + std::to_string(palette.size()));
      to[x] = palette[index];
    }
  }
  *out = std::move(picture);
  return true;
}

Picture Enlarged(const Picture& picture, std::uint32_t scale) {
  Picture big;
  big.width = picture.width * scale;
  big.height = picture.height * scale;
  big.pixels.reserve(std::size_t{big.width} * big.height);
  for (std::uint32_t y = 0; y < big.height; ++y)
    for (std::uint32_t x = 0; x < big.width; ++x)
      big.pixels.push_back(picture.pixels[std::size_t{y / scale} * picture.width + x / scale]);
  return big;
}

}  // namespace rvpng
