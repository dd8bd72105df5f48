// rvpng: writes a BMP file as PNG through the project's PNG writer, optionally enlarged (the
// previews of the drawn pictures under */art).

#include "rvpng/bmp_reader.h"
#include "rvpng/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr std::uint32_t kMaxScale = 16;

// Prints the usage text to `to` and returns `status`, so each caller exits in one statement: 0
// after --help on stdout, 2 after a command-line error on stderr.
int Usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: rvpng [--scale N] IN.bmp OUT.png\n"
               "  Writes an uncompressed BMP file (1, 4, 8, 24 or 32 bits a pixel) as PNG;\n"
               "  --scale N (1 to %u) enlarges each pixel to N x N.\n",
               kMaxScale);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t scale = 1;
  std::string files[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) return Usage(stdout, 0);
    if (!std::strcmp(argv[i], "--scale")) {
      char* end = nullptr;
      // Without a following argument strtol is skipped and `end` stays null; the `i + 1 >= argc`
      // test below comes first, so `*end` is read only after a parse. "4x" leaves `*end` at 'x'
      // and an empty argument gives 0, so both are refused.
      const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || *end || n < 1 || n > static_cast<long>(kMaxScale)) {
        std::fprintf(stderr, "rvpng: --scale needs a number from 1 to %u\n", kMaxScale);
        return Usage(stderr, 2);
      }
      scale = static_cast<std::uint32_t>(n);
      ++i;
    } else if (argv[i][0] == '-' && argv[i][1]) {
      std::fprintf(stderr, "rvpng: unknown option %s\n", argv[i]);
      return Usage(stderr, 2);
    } else if (count < 2) {
      // Options and the two names may come in any order; a lone "-" has no second character, so it
      // is kept as a name.
      files[count++] = argv[i];
    } else {
      std::fprintf(stderr, "rvpng: one input and one output file, not %s as well\n", argv[i]);
      return Usage(stderr, 2);
    }
  }
  if (count < 2) return Usage(stderr, 2);

  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "rvpng: cannot read %s\n", files[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  rvpng::Picture picture;
  std::string error;
  if (!rvpng::ReadBmp(bytes, &picture, &error)) {
    std::fprintf(stderr, "rvpng: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  if (scale > 1) picture = rvpng::Enlarged(picture, scale);
  // Picture rows are packed, so the stride equals the width; `image` only points into
  // `picture.pixels`, which therefore must stay alive through Write.
  const rvpng::RgbImage image{picture.width, picture.height, picture.pixels.data(), picture.width};
  if (!rvpng::Write(files[1], image, &error)) {
    std::fprintf(stderr, "rvpng: %s: %s\n", files[1].c_str(), error.c_str());
    return 1;
  }
  return 0;
}
