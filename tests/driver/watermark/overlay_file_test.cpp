// The overlay file: what is loaded, what is refused without reading past the file, and
// where a loaded overlay lands on the page.
#include <gtest/gtest.h>

#include <win/windows.h>

#include <fstream>
#include <functional>
#include <string>

#include "bmp_file.h"
#include "machine_fixture.h"
#include "watermark/watermark.h"

namespace {

using wmtest::BmpSpec;
using wmtest::MakeBmp;
using wmtest::Put16;
using wmtest::Put32;

class OverlayFileTest : public rvtest::MachineTest {
 protected:
  void Write(const std::vector<uint8_t>& bytes) {
    // Truncating on open matters because the cases reuse one file: a short damaged file written
    // after a longer one must not keep the older file's tail bytes.
    std::ofstream out(root_ / "C" / "overlay.bmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // This is the same file Write puts under root_ / "C", named as the driver opens it.
  static constexpr const WCHAR* kPath = u"C:\\overlay.bmp";
};

using Damage = std::function<void(std::vector<uint8_t>&)>;

// spec builds a well-formed file and damage, when not null, then edits its bytes in place; loads
// says whether LoadOverlayBitmap must give a handle for the result.
struct FileCase {
  const char* name;
  BmpSpec spec;
  Damage damage;
  bool loads;
};

// The damage lambdas write header fields by offset: 2 is the file size, 10 the pixel offset, 14
// the header size, 18 and 22 the width and height, 28 the bit count, 30 the compression and 46 the
// colours used. With the default spec, an 8 x 8 file at 1 bpp has a 4-byte stride ((8 + 31) / 32 *
// 4), pixels at 14 + 40 + 2 * 4 = 62 and a size of 62 + 32 = 94. In the RLE8 case the all-zero
// black pixels read as 32 end-of-row codes for 8 rows.
const FileCase kFiles[] = {
    {"1 bpp with an info header", {}, nullptr, true},
    {"1 bpp with a core header", {.header = 12}, nullptr, true},
    {"24 bpp top-down", {.width = 5, .height = -3, .bpp = 24}, nullptr, true},
    {"8 bpp with a long header", {.header = 108, .bpp = 8}, nullptr, true},
    {"4 bpp with a short colour table",
     {.bpp = 4},
     [](auto& v) { Put32(v, 46, 2); },  // two colours used, the table still holds sixteen
     true},
    {"empty file", {}, [](auto& v) { v.clear(); }, false},
    {"shorter than the headers", {}, [](auto& v) { v.resize(20); }, false},
    {"not BM", {}, [](auto& v) { v[1] = 'A'; }, false},
    {"size field too large", {}, [](auto& v) { Put32(v, 2, static_cast<uint32_t>(v.size() + 1)); }, false},
    {"size field too small", {}, [](auto& v) { Put32(v, 2, static_cast<uint32_t>(v.size() - 1)); }, false},
    {"pixels cut short",
     {},
     [](auto& v) {
       // The size field is rewritten to the shorter length, so the file is refused only for pixel
       // data one byte short of stride times rows, not for a size mismatch.
       v.pop_back();
       Put32(v, 2, static_cast<uint32_t>(v.size()));
     },
     false},
    {"pixel offset past the file", {}, [](auto& v) { Put32(v, 10, 0xFFFFFFF0u); }, false},
    {"pixel offset leaves too few bytes", {}, [](auto& v) { Put32(v, 10, static_cast<uint32_t>(v.size() - 4)); }, false},
    {"header size between core and info", {}, [](auto& v) { Put32(v, 14, 20); }, false},
    {"header size past the file", {}, [](auto& v) { Put32(v, 14, 0xFFFFFF00u); }, false},
    {"colour table past the file", {.bpp = 8}, [](auto& v) { v.resize(14 + 40 + 100); Put32(v, 2, 154); Put32(v, 10, 54); }, false},
    {"core colour table past the file",
     {.header = 12, .bpp = 8},
     [](auto& v) { v.resize(14 + 12 + 30); Put32(v, 2, 56); Put32(v, 10, 26); },
     false},
    {"width 0", {}, [](auto& v) { Put32(v, 18, 0); }, false},
    {"negative width", {}, [](auto& v) { Put32(v, 18, static_cast<uint32_t>(-8)); }, false},
    {"height 0", {}, [](auto& v) { Put32(v, 22, 0); }, false},
    {"most negative height", {}, [](auto& v) { Put32(v, 22, 0x80000000u); }, false},
    {"dimensions whose pixels overflow", {}, [](auto& v) { Put32(v, 18, 0x7FFFFFFF); Put32(v, 22, 0x7FFFFFFF); }, false},
    {"7 bits a pixel", {}, [](auto& v) { Put16(v, 28, 7); }, false},
    {"run-length codes that run past the last row", {.bpp = 8}, [](auto& v) { Put32(v, 30, BI_RLE8); }, false},
    {"bit fields on 24 bpp", {.bpp = 24}, [](auto& v) { Put32(v, 30, BI_BITFIELDS); }, false},
    {"core header of 16 bpp", {.header = 12, .bpp = 16}, nullptr, false},
};

TEST_F(OverlayFileTest, OnlyWholeDrawableBitmapsAreLoaded) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    auto bytes = MakeBmp(c.spec);
    // A null damage leaves the file as MakeBmp built it.
    if (c.damage) c.damage(bytes);
    Write(bytes);
    HGLOBAL overlay = LoadOverlayBitmap(kPath);
    EXPECT_EQ(overlay != nullptr, c.loads);
    // Refused files give no handle, so there is nothing to compare or free.
    if (!overlay) continue;
    // The whole file, byte for byte.
    ASSERT_EQ(GlobalSize(overlay), bytes.size());
    const void* held = GlobalLock(overlay);
    EXPECT_EQ(std::memcmp(held, bytes.data(), bytes.size()), 0);
    GlobalUnlock(overlay);
    // GlobalFree returns null once the block is freed, so a non-null result means the handle was
    // not a freeable global block.
    EXPECT_EQ(GlobalFree(overlay), nullptr);
  }
}

TEST_F(OverlayFileTest, AMissingOrLockedFileGivesNoOverlay) {
  EXPECT_EQ(LoadOverlayBitmap(kPath), nullptr);
  // An empty path and a null path are each refused rather than opened.
  EXPECT_EQ(LoadOverlayBitmap(u""), nullptr);
  EXPECT_EQ(LoadOverlayBitmap(nullptr), nullptr);
  Write(MakeBmp({}));
  // Share mode 0 opens the file exclusively, so the loader's own open must fail while other is
  // held even though the file is well formed.
  HANDLE other = CreateFileW(kPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LoadOverlayBitmap(kPath), nullptr) << "opened without sharing";
  CloseHandle(other);
}

// ReadOverlayLayout works on bytes already in memory, with no file involved. 11811 pixels a metre
// is 11811 * 0.0254 = 299.9994 dpi, inside 0.01 of 299.99. No resolution, a negative one, or a
// core header, which has no resolution field, each come out as 72 dpi.
TEST(OverlayLayout, SizeAndResolutionComeFromTheHeaders) {
  struct Case {
    const char* name;
    BmpSpec spec;
    LONG width, height;
    double dpi;
  } cases[] = {
      {"no resolution", {.width = 72, .height = 72}, 72, 72, 72.0},
      {"300 dpi", {.width = 30, .height = -20, .bpp = 24, .ppm = 11811}, 30, 20, 299.99},
      {"core header", {.header = 12, .width = 16, .height = 9, .ppm = 11811}, 16, 9, 72.0},
      {"negative resolution", {.width = 4, .height = 4, .ppm = -5}, 4, 4, 72.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = MakeBmp(c.spec);
    OVERLAY_LAYOUT layout;
    ASSERT_TRUE(ReadOverlayLayout(bytes.data(), bytes.size(), &layout));
    EXPECT_EQ(layout.Width, c.width);
    EXPECT_EQ(layout.Height, c.height);
    EXPECT_NEAR(layout.Dpi, c.dpi, 0.01);
    // The layout always holds an info header of 40 bytes, including for the 12-byte core file.
    EXPECT_EQ(layout.Info.Header.biSize, sizeof(BITMAPINFOHEADER));
    // MakeBmp puts the pixels at the file's end, so Pixels must start biSizeImage bytes before it.
    // For 30 x 20 at 24 bpp, the 90 bytes of a row round up to 92, and 92 * 20 = 1840.
    EXPECT_EQ(layout.Pixels, bytes.data() + (bytes.size() - layout.Info.Header.biSizeImage));
  }
}

// The overlay on a memory DC, as the page: its black box, clipped to the page.
class OverlayDrawTest : public rvtest::MachineTest {
 protected:
  // Draws the overlay on a white, page-sized 1 bpp memory bitmap, with the file copied into a
  // moveable global block as the loader would hand it over. It returns the bounding box of the
  // black pixels, which stays inverted ({w, h, 0, 0}) when nothing was drawn.
  RECT DrawnBox(const std::vector<uint8_t>& file, DWORD logPixelsY, DWORD scale) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    width_ = w;
    height_ = h;
    HBITMAP bm = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    HGLOBAL overlay = GlobalAlloc(GMEM_MOVEABLE, file.size());
    std::memcpy(GlobalLock(overlay), file.data(), file.size());
    GlobalUnlock(overlay);
    PDEV pdev{};
    // The page resolution the overlay's physical size is scaled to.
    pdev.LogPixelsY = logPixelsY;
    OVERLAY_SETTINGS settings = {u"C:\\overlay.bmp", 1, scale};
    DrawOverlayBitmap(&pdev, dc, overlay, &settings);
    GlobalFree(overlay);
    // GetBitmapBits rows are padded to 16 bits, so a width of 100 gives (100 + 15) / 16 * 2 = 14
    // bytes.
    const LONG stride = (w + 15) / 16 * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * h);
    GetBitmapBits(bm, static_cast<LONG>(bits.size()), bits.data());
    RECT box = {w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!((bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return box;
  }
  int width_ = 0, height_ = 0;
};

// Drawn size is pixels * logPixelsY / dpi * scale / 100. For example, 72 px at 72 dpi on a 600-dpi
// page is 600, and at 50% on 300 dpi it is 150. 200 x 150 px at 600 dpi gives 1666.7 and 1250,
// expected as 1667.
TEST_F(OverlayDrawTest, TheOverlayIsCentredAtItsPhysicalSize) {
  struct Case {
    const char* name;
    BmpSpec spec;
    DWORD logPixelsY, scale;
    LONG drawnWidth, drawnHeight;  // before clipping to the page
  } cases[] = {
      {"72 x 72 without resolution at 600 dpi", {.width = 72, .height = 72}, 600, 100, 600, 600},
      {"core header taken as 72 dpi", {.header = 12, .width = 72, .height = 36}, 600, 100, 600, 300},
      {"300 dpi bitmap at 300 dpi", {.width = 90, .height = -45, .bpp = 24, .ppm = 11811}, 300, 100, 90, 45},
      {"half scale", {.width = 72, .height = 72, .bpp = 8}, 300, 50, 150, 150},
      {"larger than the page", {.width = 200, .height = 150}, 600, 100, 1667, 1250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT box = DrawnBox(MakeBmp(c.spec), c.logPixelsY, c.scale);
    // The overlay is centred with integer halves; when it is larger than the page, x or y is
    // negative and the expected box is clipped to 0 and to the page size.
    const LONG x = (width_ - c.drawnWidth) / 2, y = (height_ - c.drawnHeight) / 2;
    EXPECT_EQ(box.left, std::max<LONG>(0, x));
    EXPECT_EQ(box.top, std::max<LONG>(0, y));
    EXPECT_EQ(box.right, std::min<LONG>(width_, x + c.drawnWidth));
    EXPECT_EQ(box.bottom, std::min<LONG>(height_, y + c.drawnHeight));
  }
}

TEST_F(OverlayDrawTest, DamagedMemoryOrAZeroScaleDrawsNothing) {
  auto cut = MakeBmp({.width = 72, .height = 72});
  cut.resize(cut.size() / 2);
  // One pixel a metre is 0.0254 dpi, so 100 pixels come to about 3937 inches, or over 2.3 million
  // device pixels at 600 dpi.
  auto huge = MakeBmp({.width = 100, .height = 100, .ppm = 1});  // 100 metres wide
  for (const auto& [file, scale] : {std::pair{cut, 100u}, std::pair{MakeBmp({}), 0u}, std::pair{huge, 100u}}) {
    const RECT box = DrawnBox(file, 600, scale);
    // With no black pixel, the box keeps its inverted start, so left stays at or above right.
    EXPECT_GE(box.left, box.right) << "nothing drawn";
  }
}

}  // namespace
