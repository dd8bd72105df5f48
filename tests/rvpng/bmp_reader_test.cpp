// The BMP reader behind the rvpng program, and the program itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "rvpng/bmp_reader.h"
#include "rvpng/png_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP file with the given header fields; `rows` are the file's pixel rows as stored.
struct Bmp {
  std::int32_t width = 0, height = 0;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0, coloursUsed = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  Bytes rows;

  Bytes File() const {
    Bytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    const std::uint32_t offset = 54 + 4 * static_cast<std::uint32_t>(palette.size());
    Put32(b, 2, offset + static_cast<std::uint32_t>(rows.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    Put32(b, 30, compression);
    Put32(b, 34, static_cast<std::uint32_t>(rows.size()));
    Put32(b, 46, coloursUsed);
    for (std::uint32_t c : palette)
      b.insert(b.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                         static_cast<std::uint8_t>(c >> 16), 0});
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
  }
};

constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;

struct Readable {
  const char* what;
  Bmp bmp;
  std::vector<std::uint32_t> pixels;  // top-down
};

// Each picture 3 wide and 2 high (odd width, so rows carry padding), stored bottom-up unless
// the height is negative.
const Readable kReadable[] = {
    {"1 bit", {3, 2, 1, 0, 0, {K, W}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}}, {K, W, K, W, K, W}},
    {"4 bits", {3, 2, 4, 0, 3, {R, G, B}, {0x21, 0x00, 0, 0, 0x01, 0x20, 0, 0}}, {R, G, B, B, G, R}},
    {"8 bits", {3, 2, 8, 0, 2, {K, W}, {1, 1, 1, 0, 0, 1, 0, 0}}, {K, W, K, W, W, W}},
    {"24 bits", {3, 2, 24, 0, 0, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0,
                                       0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
     {W, K, K, R, G, B}},
    {"32 bits", {3, 2, 32, 0, 0, {}, {0, 0, 0xFF, 9, 0, 0xFF, 0, 9, 0xFF, 0, 0, 9,
                                       0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 9, 0, 0, 0, 9}},
     {W, K, K, R, G, B}},
    {"top-down", {3, -2, 24, 0, 0, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0,
                                         0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
     {R, G, B, W, K, K}},
};

TEST(BmpReader, ReadsEachDepthAndRowOrder) {
  for (const Readable& c : kReadable) {
    rvpng::Picture picture;
    std::string error;
    ASSERT_TRUE(rvpng::ReadBmp(c.bmp.File(), &picture, &error)) << c.what << ": " << error;
    EXPECT_EQ(picture.width, 3u) << c.what;
    EXPECT_EQ(picture.height, 2u) << c.what;
    EXPECT_EQ(picture.pixels, c.pixels) << c.what;
  }
}

TEST(BmpReader, RefusesDamagedFiles) {
  const Bmp good = kReadable[1].bmp;  // 4 bits, 3 colours
  struct Damage {
    const char* what;
    Bytes file;
    const char* says;
  };
  std::vector<Damage> cases;
  Bytes f = good.File();
  cases.push_back({"too short", Bytes(f.begin(), f.begin() + 40), "too short"});
  f = good.File();
  f[0] = 'X';
  cases.push_back({"no magic", f, "not a BMP"});
  f = good.File();
  f.resize(f.size() - 1);
  cases.push_back({"last row cut", f, "past the end"});
  Bmp b = good;
  b.compression = 2;
  cases.push_back({"RLE4", b.File(), "compressed"});
  b = good;
  b.bits = 16;
  cases.push_back({"16 bits", b.File(), "not supported"});
  b = good;
  b.width = 0;
  cases.push_back({"no width", b.File(), "bad picture size"});
  b = good;
  b.width = 1 << 20;
  b.height = 1 << 20;
  cases.push_back({"huge", b.File(), "too large"});
  b = good;
  b.rows[0] = 0x23;  // colour 3 of a 3-colour palette
  cases.push_back({"index past the palette", b.File(), "colour 3 of a palette of 3"});
  b = good;
  b.coloursUsed = 17;
  cases.push_back({"palette larger than the depth allows", b.File(), "palette of 17"});
  f = good.File();
  Put32(f, 10, 54);  // pixels said to start where the palette does
  cases.push_back({"palette overlaps the pixels", f, "palette does not fit"});
  f = good.File();
  Put32(f, 14, 0x7FFFFFFF);
  cases.push_back({"info header past the file", f, "does not fit"});

  for (const Damage& c : cases) {
    rvpng::Picture picture;
    picture.width = 77;
    std::string error;
    EXPECT_FALSE(rvpng::ReadBmp(c.file, &picture, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(picture.width, 77u) << c.what << ": the picture was touched";
  }
}

struct Program : ::testing::Test {
  void SetUp() override {
    const char* build = std::getenv("RV_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    tool = fs::path(build) / "tools" / "rvpng" / "rvpng";
    dir = fs::temp_directory_path() / ("rvpng_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Run(const std::string& args) {
    const std::string command = tool.string() + " " + args + " > " + (dir / "out.txt").string() + " 2> " +
                                (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }

  fs::path tool, dir;
};

TEST_F(Program, WritesTheEnlargedPictureAsPng) {
  Write(dir / "in.bmp", kReadable[1].bmp.File());
  ASSERT_EQ(Run((dir / "in.bmp").string() + " --scale 2 " + (dir / "out.png").string()), 0);
  // R G B / B G R, each pixel a 2 x 2 square.
  const std::uint32_t top[] = {R, R, G, G, B, B}, bottom[] = {B, B, G, G, R, R};
  std::vector<std::uint32_t> expected;
  for (const auto* row : {top, top, bottom, bottom}) expected.insert(expected.end(), row, row + 6);
  EXPECT_EQ(Read(dir / "out.png"), rvpng::Encode(rvpng::RgbImage{6, 4, expected.data(), 6}));
}

TEST_F(Program, RefusesBadArgumentsAndFilesWithoutWriting) {
  Bytes damaged = kReadable[1].bmp.File();
  damaged.resize(damaged.size() - 1);
  Write(dir / "damaged.bmp", damaged);
  Write(dir / "in.bmp", kReadable[0].bmp.File());
  const std::string out = (dir / "out.png").string();
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"", 2, "usage: rvpng"},
      {(dir / "in.bmp").string(), 2, "usage: rvpng"},
      {"--scale 0 " + (dir / "in.bmp").string() + " " + out, 2, "--scale needs a number from 1 to 16"},
      {"--scale 3x " + (dir / "in.bmp").string() + " " + out, 2, "--scale needs"},
      {"--size 2 " + (dir / "in.bmp").string() + " " + out, 2, "unknown option --size"},
      {(dir / "damaged.bmp").string() + " " + out, 1, "damaged.bmp: pixels run past the end"},
      {(dir / "missing.bmp").string() + " " + out, 1, "cannot read"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.args;
    const Bytes err = Read(dir / "err.txt");
    EXPECT_NE(std::string(err.begin(), err.end()).find(c.says), std::string::npos) << c.args;
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
  EXPECT_EQ(Run("--help"), 0);
}

}  // namespace
