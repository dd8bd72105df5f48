// The watermark text on a 24-bit memory DC: centred in its rectangle at every angle, in the
// grey of its density, at its size in points, and the DC left as it was found.
#include <gtest/gtest.h>

#include <win/windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include <install_test_driver.h>
#include <test_driver.h>

#include "machine_fixture.h"
#include "watermark/watermark.h"

namespace {

DEVMODE_WATERMARK Watermark(WORD angle, WORD density = 100, WORD size = 72, WORD style = 1,
                            const char16_t* text = u"WATERMARK", const char16_t* face = u"Arial") {
  DEVMODE_WATERMARK wm;
  std::memset(&wm, 0, sizeof wm);
  std::char_traits<char16_t>::copy(wm.WatermarkName, u"test", 4);
  std::char_traits<char16_t>::copy(wm.WatermarkFace, face, std::char_traits<char16_t>::length(face));
  std::char_traits<char16_t>::copy(wm.WatermarkText, text, std::char_traits<char16_t>::length(text));
  wm.WatermarkDensity = density;
  wm.WatermarkSize = size;
  wm.WatermarkStyle = style;
  wm.WatermarkAngle = angle;
  return wm;
}

struct Ink {
  RECT box{0, 0, 0, 0};
  long count = 0;
  bool oneColour = true;
  COLORREF colour = 0;
};

class WatermarkTextTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    ASSERT_TRUE(bitmap_);
    old_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    rvtest::MachineTest::TearDown();
  }

  Ink Draw(const DEVMODE_WATERMARK& wm, RECT rect = {0, 0, kWidth, kHeight}) {
    PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS);
    DrawWatermarkText(dc_, &rect, &wm);
    Ink ink;
    ink.box = {kWidth, kHeight, 0, 0};
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const BYTE* p = bits_ + y * stride + x * 3;
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
        const COLORREF c = RGB(p[2], p[1], p[0]);
        if (ink.count++ == 0) ink.colour = c;
        ink.oneColour = ink.oneColour && c == ink.colour;
        ink.box.left = std::min<LONG>(ink.box.left, x);
        ink.box.top = std::min<LONG>(ink.box.top, y);
        ink.box.right = std::max<LONG>(ink.box.right, x + 1);
        ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
      }
    return ink;
  }
  std::vector<BYTE> Pixels() const { return {bits_, bits_ + (kWidth * 3 + 3) / 4 * 4 * kHeight}; }
  // Which pixels of the last drawing hold ink.
  std::vector<bool> InkMask() const {
    std::vector<bool> ink(kWidth * kHeight);
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const BYTE* p = bits_ + y * stride + x * 3;
        ink[y * kWidth + x] = !(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF);
      }
    return ink;
  }
  // The share of the ink of from that, turned counter-clockwise on the page by degrees about
  // its box's centre onto the centre of to's box, lands within 3 pixels of to's ink.
  static double TurnedCover(const std::vector<bool>& from, const RECT& fromBox, const std::vector<bool>& to,
                            const RECT& toBox, double degrees) {
    const double t = degrees * M_PI / 180, c = std::cos(t), s = std::sin(t);
    const double fx = (fromBox.left + fromBox.right) / 2.0, fy = (fromBox.top + fromBox.bottom) / 2.0;
    const double tx = (toBox.left + toBox.right) / 2.0, ty = (toBox.top + toBox.bottom) / 2.0;
    long inked = 0, covered = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (!from[y * kWidth + x]) continue;
        ++inked;
        // The page's y grows downwards: a counter-clockwise turn takes +x towards -y.
        const double dx = x - fx, dy = y - fy;
        const long X = std::lround(tx + dx * c + dy * s), Y = std::lround(ty - dx * s + dy * c);
        bool hit = false;
        for (long v = Y - 3; v <= Y + 3 && !hit; ++v)
          for (long u = X - 3; u <= X + 3 && !hit; ++u)
            hit = u >= 0 && v >= 0 && u < kWidth && v < kHeight && to[v * kWidth + u];
        covered += hit;
      }
    return inked ? static_cast<double>(covered) / inked : 0;
  }

  static constexpr int kWidth = 900, kHeight = 900;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  BYTE* bits_ = nullptr;
};

TEST_F(WatermarkTextTest, TheTextIsCentredAndTurnedAtEveryAngle) {
  const Ink flat = Draw(Watermark(0));
  ASSERT_GT(flat.count, 0);
  const std::vector<bool> flatInk = InkMask();
  const double w0 = flat.box.right - flat.box.left, h0 = flat.box.bottom - flat.box.top;
  // The ink's centre sits within a tenth of the em of the text cell's centre.
  const double slack = 0.1 * 72 * GetDeviceCaps(dc_, LOGPIXELSY) / 72.0 + 2;
  for (WORD angle : {0, 30, 45, 90, 135, 180, 225, 270, 300, 315, 360}) {
    SCOPED_TRACE(angle);
    const Ink ink = Draw(Watermark(angle));
    ASSERT_GT(ink.count, 0);
    EXPECT_NEAR((ink.box.left + ink.box.right) / 2.0, kWidth / 2.0, slack);
    EXPECT_NEAR((ink.box.top + ink.box.bottom) / 2.0, kHeight / 2.0, slack);
    // The box of the turned ink is the flat box turned.
    const double t = angle * M_PI / 180, c = std::fabs(std::cos(t)), s = std::fabs(std::sin(t));
    EXPECT_NEAR(ink.box.right - ink.box.left, w0 * c + h0 * s, 2 * slack);
    EXPECT_NEAR(ink.box.bottom - ink.box.top, w0 * s + h0 * c, 2 * slack);
    // The text turned counter-clockwise, the way the angle goes: the flat text turned so is
    // the ink drawn, each covering the other; a turn the other way is not.
    const std::vector<bool> turned = InkMask();
    EXPECT_GT(TurnedCover(flatInk, flat.box, turned, ink.box, angle), 0.9);
    EXPECT_GT(TurnedCover(turned, ink.box, flatInk, flat.box, -angle), 0.9);
    if (angle % 180 != 0) {
      EXPECT_LT(TurnedCover(flatInk, flat.box, turned, ink.box, -angle), 0.8);
    }
  }
}

TEST_F(WatermarkTextTest, AFullTurnDrawsLikeNoTurn) {
  Draw(Watermark(0));
  const auto flat = Pixels();
  Draw(Watermark(360));
  EXPECT_TRUE(Pixels() == flat);
}

TEST_F(WatermarkTextTest, DensityChoosesTheGrey) {
  struct Case {
    WORD density;
    BYTE grey;
  } cases[] = {{100, 0}, {80, 51}, {60, 102}, {20, 204}, {150, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    const Ink ink = Draw(Watermark(45, c.density));
    ASSERT_GT(ink.count, 0);
    EXPECT_TRUE(ink.oneColour);
    EXPECT_EQ(ink.colour, RGB(c.grey, c.grey, c.grey));
  }
  EXPECT_EQ(Draw(Watermark(45, 0)).count, 0) << "white text leaves the page as it was";
}

TEST_F(WatermarkTextTest, TheSizeIsInPointsOfThePhysicalPage) {
  // Capitals stand about seven tenths of the em; the em is the size at the page's resolution.
  const double dpi = GetDeviceCaps(dc_, VERTRES) * 25.4 / GetDeviceCaps(dc_, VERTSIZE);
  for (WORD size : {24, 72, 144}) {
    SCOPED_TRACE(size);
    const Ink ink = Draw(Watermark(0, 100, size, 0, u"HEH"));
    const double em = size * dpi / 72;
    EXPECT_NEAR(ink.box.bottom - ink.box.top, 0.72 * em, 0.08 * em);
  }
}

// A device whose paper is smaller than its pixels at LOGPIXELSY would fill: the points are
// those of the paper, VERTRES pixels over VERTSIZE millimetres.
TEST_F(WatermarkTextTest, TheSizeFollowsThePaperNotTheLogicalInch) {
  std::string error;
  ASSERT_TRUE(gditest::InstallTestPrinter(GDI_TEST_DRIVER, u"Small", u"LPT1:", &error)) << error;
  struct {
    DEVMODEW dm;
    TESTDRV_PRIVATE priv;
  } half{};
  half.dm.dmSpecVersion = DM_SPECVERSION;
  half.dm.dmSize = sizeof(DEVMODEW);
  half.dm.dmDriverExtra = sizeof(TESTDRV_PRIVATE);
  half.priv = TESTDRV_PRIVATE{TESTDRV_MAGIC, 0, 0, 0, TESTDRV_HALF_SIZE};
  HDC ic = CreateICW(u"WINSPOOL", u"Small", nullptr, &half.dm);
  ASSERT_TRUE(ic) << GetLastError();
  const double paper = GetDeviceCaps(ic, VERTRES) * 25.4 / GetDeviceCaps(ic, VERTSIZE);
  ASSERT_GT(paper, 1.5 * GetDeviceCaps(ic, LOGPIXELSY)) << "the device must tell the two apart";
  for (WORD size : {24, 72, 144}) {
    SCOPED_TRACE(size);
    HFONT font = CreateRotatedFont(ic, u"Arial", size * 10, FALSE, FALSE, 0);
    ASSERT_TRUE(font);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_NEAR(-lf.lfHeight, size * paper / 72, 1.0);
    DeleteObject(font);
  }
  DeleteDC(ic);
}

TEST_F(WatermarkTextTest, StyleFaceAndRectangleAreHonoured) {
  const long normal = Draw(Watermark(0, 100, 72, 0)).count;
  EXPECT_GT(Draw(Watermark(0, 100, 72, 1)).count, normal * 11 / 10) << "bold";
  EXPECT_GT(Draw(Watermark(0, 100, 72, 0, u"WATERMARK", u"No Such Face")).count, 0) << "mapped to a font";
  // A rectangle off the corner: centred in it and clipped to it.
  const RECT rect = {100, 200, 500, 500};
  const Ink ink = Draw(Watermark(30, 100, 96), rect);
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.box.left, rect.left);
  EXPECT_GE(ink.box.top, rect.top);
  EXPECT_LE(ink.box.right, rect.right);
  EXPECT_LE(ink.box.bottom, rect.bottom);
  EXPECT_NEAR((ink.box.top + ink.box.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 12);
}

TEST_F(WatermarkTextTest, TextAndFaceFillingTheirFieldsAreReadNoFurther) {
  DEVMODE_WATERMARK wm = Watermark(0, 100, 24);
  for (auto& ch : wm.WatermarkText) ch = u'I';
  for (auto& ch : wm.WatermarkFace) ch = u'A';
  const Ink ink = Draw(wm);
  EXPECT_GT(ink.count, 0);
}

TEST_F(WatermarkTextTest, TheApplicationsDcIsLeftAsItWas) {
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Times New Roman");
  HGDIOBJ previous = SelectObject(dc_, font);
  SetTextColor(dc_, RGB(1, 2, 3));
  SetBkMode(dc_, OPAQUE);
  SetTextAlign(dc_, TA_BASELINE | TA_RIGHT);
  SetMapMode(dc_, MM_TEXT);
  Draw(Watermark(45));
  EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(dc_), OPAQUE);
  EXPECT_EQ(GetTextAlign(dc_), static_cast<UINT>(TA_BASELINE | TA_RIGHT));
  EXPECT_EQ(GetGraphicsMode(dc_), GM_COMPATIBLE);
  EXPECT_EQ(SelectObject(dc_, previous), font);
  DeleteObject(font);
}

}  // namespace
