// Run-length coded overlays: expanded on loading into the plain bitmap they code, and refused
// whole when any code leaves the bitmap or the data.
#include <gtest/gtest.h>

#include <win/windows.h>

#include <fstream>
#include <string>

#include "bmp_file.h"
#include "machine_fixture.h"
#include "watermark/watermark.h"

namespace {

using wmtest::Put32;
using Bytes = std::vector<uint8_t>;

// A bottom-up file of the depth and coding with the codes given; 16 grey colours.
Bytes RleFile(int width, int height, uint16_t bpp, const Bytes& codes) {
  const uint32_t colors = 1u << bpp, offset = 14 + 40 + colors * 4;
  Bytes v(offset, 0);
  v[0] = 'B', v[1] = 'M';
  Put32(v, 10, offset);
  Put32(v, 14, 40);
  Put32(v, 18, static_cast<uint32_t>(width));
  Put32(v, 22, static_cast<uint32_t>(height));
  wmtest::Put16(v, 26, 1);
  wmtest::Put16(v, 28, bpp);
  Put32(v, 30, bpp == 8 ? BI_RLE8 : BI_RLE4);
  Put32(v, 34, static_cast<uint32_t>(codes.size()));
  for (uint32_t i = 0; i < colors; ++i) std::memset(&v[14 + 40 + i * 4], static_cast<int>(i * 255 / (colors - 1)), 3);
  v.insert(v.end(), codes.begin(), codes.end());
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  return v;
}

class OverlayRleTest : public rvtest::MachineTest {
 protected:
  HGLOBAL Load(const Bytes& file) {
    std::ofstream out(root_ / "C" / "overlay.bmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    return LoadOverlayBitmap(u"C:\\overlay.bmp");
  }
  // The pixel indices of a loaded overlay, top row first.
  static std::vector<std::string> Indices(HGLOBAL overlay) {
    const BYTE* file = static_cast<const BYTE*>(GlobalLock(overlay));
    OVERLAY_LAYOUT layout;
    std::vector<std::string> rows;
    if (ReadOverlayLayout(file, GlobalSize(overlay), &layout) && layout.Info.Header.biCompression == BI_RGB) {
      const int bpp = layout.Info.Header.biBitCount;
      const size_t stride = (static_cast<size_t>(layout.Width) * bpp + 31) / 32 * 4;
      for (LONG y = layout.Height - 1; y >= 0; --y) {
        std::string row;
        for (LONG x = 0; x < layout.Width; ++x) {
          const BYTE b = layout.Pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bpp / 8];
          const int index = bpp == 8 ? b : (x & 1 ? b & 0x0F : b >> 4);
          row += "0123456789abcdef"[index & 0x0F];
        }
        rows.push_back(row);
      }
    }
    GlobalUnlock(overlay);
    return rows;
  }
};

TEST_F(OverlayRleTest, CodedBitmapsAreExpandedIntoThePixelsTheyCode) {
  struct Case {
    const char* name;
    int width, height;
    uint16_t bpp;
    Bytes codes;
    std::vector<std::string> rows;  // top row first
  } cases[] = {
      {"RLE8 runs, an absolute run and a skip",
       6, 3, 8,
       {3, 7, 0, 3, 1, 2, 3, 0,  // bottom row: 777, then 1 2 3 as they stand (padded)
        0, 0,                    // end of the row
        0, 2, 2, 1,              // two right and one up: the middle row stays as it was
        2, 9, 0, 1},             // 99 on the top row, then the end of the bitmap
       {"009900", "000000", "777123"}},
      {"RLE4 runs alternate the nibbles",
       5, 2, 4,
       {5, 0x1A, 0, 0, 0, 3, 0x45, 0x60, 0, 1},
       {"45600", "1a1a1"}},
      {"end of bitmap before the last rows leaves them at index 0", 3, 2, 8, {3, 5, 0, 1}, {"000", "555"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL overlay = Load(RleFile(c.width, c.height, c.bpp, c.codes));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(Indices(overlay), c.rows);
    GlobalFree(overlay);
  }
}

TEST_F(OverlayRleTest, CodesThatLeaveTheBitmapOrTheDataAreRefused) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"a run past the row", RleFile(4, 2, 8, {5, 1, 0, 1})},
      {"an absolute run past the row", RleFile(4, 2, 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1})},
      {"an absolute run past the data", RleFile(8, 2, 8, {0, 6, 1, 2, 3})},
      {"a skip past the last row", RleFile(4, 2, 8, {0, 2, 0, 3, 0, 1})},
      {"a skip past the row's end", RleFile(4, 2, 8, {2, 1, 0, 2, 3, 0, 0, 1})},
      {"rows past the top", RleFile(2, 1, 8, {0, 0, 0, 0, 2, 1, 0, 1})},
      {"no end of bitmap", RleFile(4, 2, 8, {4, 1, 0, 0, 4, 2})},
      {"a skip cut short", RleFile(4, 2, 8, {0, 2, 1})},
      {"RLE8 on 4 bits a pixel", [] { Bytes f = RleFile(4, 2, 4, {0, 1}); Put32(f, 30, BI_RLE8); return f; }()},
      {"top-down", [] { Bytes f = RleFile(4, 2, 8, {0, 1}); Put32(f, 22, static_cast<uint32_t>(-2)); return f; }()},
      {"coded size past the file", [] { Bytes f = RleFile(4, 2, 8, {0, 1}); Put32(f, 34, 100); return f; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.file), nullptr);
  }
}

}  // namespace
