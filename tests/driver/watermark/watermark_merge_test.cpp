// The merge at a band's end: the watermark surface is the bitmap of a memory DC that stands
// for the application's DC, so what the DC draws is what gets ANDed onto the band.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/gdi/gdi_objects.h>

#include <cstring>
#include <vector>

#include "bmp_file.h"
#include "machine_fixture.h"
#include "watermark/watermark.h"

namespace {

// Per the cases, selection 0 skips page 1 but draws pages 2 and 7, 1 draws pages 1 and 2, 2 draws
// page 1 but not 2 or 9, and 3 draws neither page tried.
TEST(WatermarkPages, TheSelectionChoosesThePages) {
  struct Case {
    DWORD selection, page;
    BOOL drawn;
  } cases[] = {
      {0, 1, FALSE}, {0, 2, TRUE},  {0, 7, TRUE},  {1, 1, TRUE},  {1, 2, TRUE},
      {2, 1, TRUE},  {2, 2, FALSE}, {2, 9, FALSE}, {3, 1, FALSE}, {3, 2, FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(WatermarkPageSelected(c.selection, c.page), c.drawn) << c.selection << " " << c.page;
}

using Bits = std::vector<bool>;  // true = black

// app_ is a memory DC standing for the application's DC, and the engine surface of its page-sized
// 1 bpp bitmap is handed to the PDEV as WatermarkSurfObj, so what app_ draws is what the merge
// reads. band_ is a separate top-down 1 bpp engine bitmap of the same size, serving as the band.
class MergeTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    app_ = CreateCompatibleDC(nullptr);
    width_ = GetDeviceCaps(app_, HORZRES);
    height_ = GetDeviceCaps(app_, VERTRES);
    surface_ = CreateBitmap(width_, height_, 1, 1, nullptr);
    old_ = SelectObject(app_, surface_);
    band_ = EngCreateBitmap(SIZEL{width_, height_}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    bandSo_ = EngLockSurface(reinterpret_cast<HSURF>(band_));
    // Zeroing the PDEV leaves every field not set here null or 0, including OverlayBitmap, which
    // TearDown checks and the last test relies on.
    std::memset(&pdev_, 0, sizeof pdev_);
    pdev_.AppDC = app_;
    pdev_.BandSurfObj = bandSo_;
    pdev_.WatermarkSurfObj = winplat::gdi::FindObject<winplat::gdi::BitmapObject>(surface_)->so;
    // At 96 dpi, a 64 x 32 overlay taken as 72 dpi becomes 85.3 x 42.7, counted as 85 x 43 pixels
    // below.
    pdev_.LogPixelsY = 96;
    pdev_.OverlayScale = 100;
  }
  void TearDown() override {
    if (pdev_.OverlayBitmap) GlobalFree(pdev_.OverlayBitmap);
    EngUnlockSurface(bandSo_);
    EngDeleteSurface(reinterpret_cast<HSURF>(band_));
    // The old bitmap is selected back before surface_ is deleted, because GDI does not delete a
    // bitmap still selected into a DC.
    SelectObject(app_, old_);
    DeleteObject(surface_);
    DeleteDC(app_);
    rvtest::MachineTest::TearDown();
  }

  // The band as drawn: white with a black bar across its middle.
  Bits OwnDrawing() const {
    Bits b(static_cast<size_t>(width_) * height_, false);
    // A 40-row black bar centred vertically across the full width.
    for (int y = height_ / 2 - 20; y < height_ / 2 + 20; ++y)
      for (int x = 0; x < width_; ++x) b[static_cast<size_t>(y) * width_ + x] = true;
    return b;
  }
  void DrawBand(const Bits& b) {
    for (int y = 0; y < height_; ++y) {
      BYTE* row = static_cast<BYTE*>(bandSo_->pvScan0) + static_cast<ptrdiff_t>(y) * bandSo_->lDelta;
      // Each row is reset to white (set bits) before its black pixels are cleared most significant
      // bit first; abs keeps the fill right for either sign of lDelta.
      std::memset(row, 0xFF, static_cast<size_t>(std::abs(bandSo_->lDelta)));
      for (int x = 0; x < width_; ++x)
        if (b[static_cast<size_t>(y) * width_ + x]) row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    }
  }
  Bits Band() const {
    Bits b(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      const BYTE* row = static_cast<const BYTE*>(bandSo_->pvScan0) + static_cast<ptrdiff_t>(y) * bandSo_->lDelta;
      for (int x = 0; x < width_; ++x) b[static_cast<size_t>(y) * width_ + x] = !((row[x / 8] >> (7 - x % 8)) & 1);
    }
    return b;
  }
  // What the watermark alone looks like on a page of its own.
  template <class Draw>
  Bits Reference(Draw draw) const {
    // The watermark is drawn alone on a fresh white bitmap, so the expected band is built from it
    // without the merge code.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(width_, height_, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, width_, height_, WHITENESS);
    draw(dc);
    const int stride = (width_ + 15) / 16 * 2;
    std::vector<BYTE> raw(static_cast<size_t>(stride) * height_);
    GetBitmapBits(bm, static_cast<LONG>(raw.size()), raw.data());
    Bits b(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        b[static_cast<size_t>(y) * width_ + x] = !((raw[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return b;
  }
  static Bits Or(Bits a, const Bits& b) {
    // Black wins on either side, which is what ANDing 1-is-white bitmaps gives.
    for (size_t i = 0; i < a.size(); ++i) a[i] = a[i] || b[i];
    return a;
  }
  static size_t Count(const Bits& b) { return static_cast<size_t>(std::count(b.begin(), b.end(), true)); }

  HDC app_ = nullptr;
  HBITMAP surface_ = nullptr;
  HGDIOBJ old_ = nullptr;
  HBITMAP band_ = nullptr;
  SURFOBJ* bandSo_ = nullptr;
  PDEV pdev_;
  int width_ = 0, height_ = 0;
};

// The structure is zeroed first, so each five-character name ends in a null. Density 100 gives a
// black watermark.
DEVMODE_WATERMARK BlackWatermark() {
  DEVMODE_WATERMARK wm;
  std::memset(&wm, 0, sizeof wm);
  std::char_traits<char16_t>::copy(wm.WatermarkName, u"Draft", 5);
  std::char_traits<char16_t>::copy(wm.WatermarkFace, u"Arial", 5);
  std::char_traits<char16_t>::copy(wm.WatermarkText, u"DRAFT", 5);
  wm.WatermarkDensity = 100;
  wm.WatermarkSize = 96;
  wm.WatermarkStyle = 1;
  wm.WatermarkAngle = 30;
  return wm;
}

TEST_F(MergeTest, TheWatermarkOrOverlayIsAddedOnTheChosenPagesOnly) {
  pdev_.Watermark = BlackWatermark();
  RECT page = {0, 0, width_, height_};
  const Bits text = Reference([&](HDC dc) { DrawWatermarkText(dc, &page, &pdev_.Watermark); });
  const auto file = wmtest::MakeBmp({.width = 64, .height = 32, .bpp = 8});
  pdev_.OverlayBitmap = GlobalAlloc(GMEM_MOVEABLE, file.size());
  std::memcpy(GlobalLock(pdev_.OverlayBitmap), file.data(), file.size());
  GlobalUnlock(pdev_.OverlayBitmap);
  const Bits overlay = Reference([&](HDC dc) {
    OVERLAY_SETTINGS s = {u"C:\\o.bmp", 1, 100};
    DrawOverlayBitmap(&pdev_, dc, pdev_.OverlayBitmap, &s);
  });
  ASSERT_GT(Count(text), 1000u);
  // The counts make sure both references really drew something before they are used as
  // expectations.
  ASSERT_EQ(Count(overlay), 85u * 43) << "64 x 32 at 72 dpi on a 96 dpi page";

  const Bits own = OwnDrawing();
  struct Case {
    BOOL text;
    DWORD selection, page;
    bool drawn;
  } cases[] = {
      {TRUE, 0, 1, false}, {TRUE, 0, 2, true},  {TRUE, 1, 1, true},  {TRUE, 2, 1, true},  {TRUE, 2, 3, false},
      {FALSE, 0, 1, false}, {FALSE, 0, 4, true}, {FALSE, 1, 2, true}, {FALSE, 2, 1, true}, {FALSE, 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? "text" : "overlay") << " selection " << c.selection << " page "
                                    << c.page);
    // Both selections are set alike, so the same page rules are tried whether the text or the
    // overlay is merged.
    pdev_.WatermarkPages = pdev_.OverlayPages = c.selection;
    pdev_.PageCount = c.page;
    // The band is redrawn every case because the merge writes into it.
    DrawBand(own);
    MergeWatermark(&pdev_, c.text);
    // The merge must clear DrawingWatermark again before it returns.
    EXPECT_EQ(pdev_.DrawingWatermark, 0u);
    // The band's own black stays black; the watermark's black is added to it.
    const Bits expected = c.drawn ? Or(own, c.text ? text : overlay) : own;
    EXPECT_TRUE(Band() == expected) << Count(Band()) << " black, " << Count(expected) << " expected";
  }
}

TEST_F(MergeTest, WithoutADcOrASurfaceTheBandIsLeftAsDrawn) {
  pdev_.Watermark = BlackWatermark();
  pdev_.WatermarkPages = 1;
  pdev_.PageCount = 1;
  const Bits own = OwnDrawing();
  // With no DC, and then with no watermark surface, the merge must leave the band untouched; the
  // band is not redrawn because it is expected unchanged.
  pdev_.AppDC = nullptr;
  DrawBand(own);
  MergeWatermark(&pdev_, TRUE);
  EXPECT_TRUE(Band() == own);
  pdev_.AppDC = app_;
  pdev_.WatermarkSurfObj = nullptr;
  MergeWatermark(&pdev_, TRUE);
  EXPECT_TRUE(Band() == own);
  // An overlay that was never loaded draws nothing either.
  pdev_.WatermarkSurfObj = winplat::gdi::FindObject<winplat::gdi::BitmapObject>(surface_)->so;
  // OverlayBitmap is still null from SetUp's zeroing, so the overlay merge has nothing to draw.
  MergeWatermark(&pdev_, FALSE);
  EXPECT_TRUE(Band() == own);
}

}  // namespace
