#include <win/windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A 24-bit memory DC, white, with a helper to read pixels.
class MemoryDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 60, -40, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    bm_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    SelectObject(dc_, bm_);
    PatBlt(dc_, 0, 0, 60, 40, WHITENESS);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  COLORREF At(int x, int y) const {
    const BYTE* p = static_cast<const BYTE*>(bits_) + y * 180 + x * 3;  // top-down rows of 180 bytes
    return RGB(p[2], p[1], p[0]);
  }
  int Count(COLORREF c, RECT area = {0, 0, 60, 40}) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += At(x, y) == c;
    return n;
  }
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  void* bits_ = nullptr;
};

TEST_F(MemoryDraw, FilledShapesCoverTheirBoxExceptRightAndBottom) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc_, red);
  SelectObject(dc_, GetStockObject(NULL_PEN));
  ASSERT_TRUE(Rectangle(dc_, 10, 5, 20, 15));
  EXPECT_EQ(Count(RGB(255, 0, 0)), 100);
  EXPECT_EQ(At(10, 5), RGB(255, 0, 0));
  EXPECT_EQ(At(20, 15), RGB(255, 255, 255));
  // With the black pen the outline takes the box's outer ring.
  PatBlt(dc_, 0, 0, 60, 40, WHITENESS);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  Rectangle(dc_, 10, 5, 20, 15);
  EXPECT_EQ(At(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(At(19, 14), RGB(0, 0, 0));
  EXPECT_EQ(At(15, 10), RGB(255, 0, 0));
  EXPECT_EQ(Count(RGB(0, 0, 0)), 36);
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(MemoryDraw, BlitsCombineAndClip) {
  struct Case {
    DWORD rop;
    COLORREF before, after;
  } cases[] = {{BLACKNESS, RGB(255, 255, 255), RGB(0, 0, 0)},
               {WHITENESS, RGB(0, 0, 0), RGB(255, 255, 255)},
               {DSTINVERT, RGB(255, 0, 0), RGB(0, 255, 255)},
               {PATCOPY, RGB(0, 0, 0), RGB(255, 255, 255)}};  // the white stock brush
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rop);
    HBRUSH b = CreateSolidBrush(c.before);
    RECT all{0, 0, 60, 40};
    FillRect(dc_, &all, b);
    DeleteObject(b);
    ASSERT_TRUE(PatBlt(dc_, 5, 5, 10, 10, c.rop));
    EXPECT_EQ(Count(c.after, RECT{5, 5, 15, 15}), 100);
    EXPECT_EQ(At(4, 4), c.before);
  }
  // A clip rectangle limits every call.
  PatBlt(dc_, 0, 0, 60, 40, WHITENESS);
  IntersectClipRect(dc_, 0, 0, 30, 40);
  PatBlt(dc_, 0, 0, 60, 40, BLACKNESS);
  EXPECT_EQ(Count(RGB(0, 0, 0)), 30 * 40);
  SelectClipRgn(dc_, nullptr);
  // BitBlt from a monochrome bitmap: 0 bits take the text colour, 1 bits the background.
  HDC mono = CreateCompatibleDC(dc_);
  BYTE rows[4] = {0x0F, 0, 0x0F, 0};  // two rows of 8 pixels: 4 black then 4 white
  HBITMAP m = CreateBitmap(8, 2, 1, 1, rows);
  SelectObject(mono, m);
  SetTextColor(dc_, RGB(0, 0, 255));
  SetBkColor(dc_, RGB(0, 255, 0));
  ASSERT_TRUE(BitBlt(dc_, 40, 30, 8, 2, mono, 0, 0, SRCCOPY));
  EXPECT_EQ(At(40, 30), RGB(0, 0, 255));
  EXPECT_EQ(At(44, 31), RGB(0, 255, 0));
  // Stretched twice as wide, mirrored.
  ASSERT_TRUE(StretchBlt(dc_, 16, 0, -16, 2, mono, 0, 0, 8, 2, SRCCOPY));
  EXPECT_EQ(At(15, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(0, 0), RGB(0, 255, 0));
  DeleteDC(mono);
  DeleteObject(m);
}

TEST_F(MemoryDraw, DibsKeepTheirRowOrder) {
  // A 2 x 2 bottom-up DIB: the first row in memory is the bottom one.
  BYTE px[2 * 8] = {0, 0, 255, 0, 0, 255, 0, 0,        // bottom: red, red
                    255, 0, 0, 255, 0, 0, 0, 0};      // top: blue, blue
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  ASSERT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(3, 3), RGB(255, 0, 0));
  ASSERT_EQ(SetDIBitsToDevice(dc_, 10, 10, 2, 2, 0, 0, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(At(10, 10), RGB(0, 0, 255));
  EXPECT_EQ(At(11, 11), RGB(255, 0, 0));
  // A header that claims more than it is refused.
  bi.bmiHeader.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(MemoryDraw, LinesHatchesAndPens) {
  MoveToEx(dc_, 0, 20, nullptr);
  ASSERT_TRUE(LineTo(dc_, 60, 20));
  EXPECT_EQ(Count(RGB(0, 0, 0), RECT{0, 20, 60, 21}), 60);
  POINT pos{};
  GetCurrentPositionEx(dc_, &pos);
  EXPECT_EQ(pos.x, 60);
  PatBlt(dc_, 0, 0, 60, 40, WHITENESS);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
  RECT r{0, 0, 8, 16};
  FillRect(dc_, &r, hatch);
  // One line in every 8 rows.
  EXPECT_EQ(Count(RGB(0, 0, 0), r), 16);
  EXPECT_EQ(Count(RGB(255, 255, 255), r), 8 * 16 - 16);
  DeleteObject(hatch);
  PatBlt(dc_, 0, 0, 60, 40, WHITENESS);
  SetROP2(dc_, R2_NOT);
  MoveToEx(dc_, 0, 5, nullptr);
  LineTo(dc_, 10, 5);
  EXPECT_EQ(At(5, 5), RGB(0, 0, 0));
  SetROP2(dc_, R2_COPYPEN);
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  SelectObject(dc_, wide);
  MoveToEx(dc_, 10, 30, nullptr);
  LineTo(dc_, 50, 30);
  EXPECT_EQ(At(30, 28), RGB(0, 0, 0));
  EXPECT_EQ(At(30, 32), RGB(0, 0, 0));
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

TEST_F(MemoryDraw, TextLandsWhereItsExtentSays) {
  HFONT f = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc_, f);
  SIZE s{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Hi", 2, &s));
  EXPECT_GT(s.cx, 5);
  EXPECT_GE(s.cy, 16);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(s.cy, tm.tmHeight);
  SetBkMode(dc_, TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc_, 5, 5, u"Hi", 2));
  int ink = Count(RGB(0, 0, 0));
  EXPECT_GT(ink, 10);
  EXPECT_EQ(Count(RGB(0, 0, 0), RECT{5, 5, 5 + s.cx, 5 + s.cy}), ink) << "all ink inside the extent box";
  // ETO_OPAQUE fills the box with the background colour, ETO_CLIPPED keeps the text in it.
  PatBlt(dc_, 0, 0, 60, 40, WHITENESS);
  SetBkColor(dc_, RGB(0, 255, 0));
  RECT box{0, 0, 12, 12};
  ASSERT_TRUE(ExtTextOutW(dc_, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWW", 3, nullptr));
  EXPECT_EQ(Count(RGB(0, 255, 0)) + Count(RGB(0, 0, 0), box), 144);
  EXPECT_EQ(Count(RGB(255, 255, 255), RECT{12, 0, 60, 40}), 48 * 40);
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param) {
  auto* out = reinterpret_cast<std::u16string*>(param);
  *out += lf->lfFaceName;
  *out += u";";
  EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  EXPECT_GT(tm->tmHeight, 0);
  return 1;
}

int CALLBACK StopFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) {
  ++*reinterpret_cast<int*>(param);
  return 0;
}

TEST_F(MemoryDraw, FontFamiliesAreTheInstalledFaces) {
  std::u16string all;
  EXPECT_EQ(EnumFontFamiliesW(dc_, nullptr, CollectFace, reinterpret_cast<LPARAM>(&all)), 1);
  EXPECT_NE(all.find(u"Arial;"), std::u16string::npos);
  std::u16string one;
  EnumFontFamiliesW(dc_, u"arial", CollectFace, reinterpret_cast<LPARAM>(&one));
  EXPECT_EQ(one, u"Arial;");
  std::u16string none;
  EXPECT_EQ(EnumFontFamiliesW(dc_, u"No Such Face", CollectFace, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_TRUE(none.empty());
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesW(dc_, nullptr, StopFirst, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  LOGFONTW lf{};
  lf.lfCharSet = GB2312_CHARSET;
  std::u16string chinese;
  EnumFontFamiliesExW(dc_, &lf, CollectFace, reinterpret_cast<LPARAM>(&chinese), 0);
  EXPECT_EQ(chinese.find(u"Arial;"), std::u16string::npos);
}

int CALLBACK CollectAnsiFace(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM param) {
  auto* out = reinterpret_cast<std::string*>(param);
  const auto* elf = reinterpret_cast<const ENUMLOGFONTA*>(lf);
  *out += lf->lfFaceName;
  *out += std::string("=") + reinterpret_cast<const char*>(elf->elfFullName) + ";";
  EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  EXPECT_GT(tm->tmHeight, 0);
  EXPECT_EQ(tm->tmLastChar, 0xFF);
  return 1;
}

TEST_F(MemoryDraw, TextCallsHaveTheirAnsiForms) {
  std::string one;
  EXPECT_EQ(EnumFontFamiliesA(dc_, "arial", CollectAnsiFace, reinterpret_cast<LPARAM>(&one)), 1);
  EXPECT_EQ(one, "Arial=Arial;");
  std::string all;
  EnumFontFamiliesA(dc_, nullptr, CollectAnsiFace, reinterpret_cast<LPARAM>(&all));
  EXPECT_NE(all.find("Arial=Arial;"), std::string::npos);

  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  HGDIOBJ old = SelectObject(dc_, font);
  char face[32];
  EXPECT_EQ(GetTextFaceA(dc_, 0, nullptr), 16);
  EXPECT_EQ(GetTextFaceA(dc_, sizeof face, face), 15);
  EXPECT_STREQ(face, "Times New Roman");
  EXPECT_EQ(GetTextFaceA(dc_, 6, face), 5);
  EXPECT_STREQ(face, "Times");
  SIZE a{}, w{};
  ASSERT_TRUE(GetTextExtentPointA(dc_, "Hello", 5, &a));
  ASSERT_TRUE(GetTextExtentPointW(dc_, u"Hello", 5, &w));
  EXPECT_EQ(a.cx, w.cx);
  EXPECT_EQ(a.cy, w.cy);
  EXPECT_FALSE(GetTextExtentPointA(dc_, nullptr, 3, &a));
  SelectObject(dc_, old);
  DeleteObject(font);
}

}  // namespace
