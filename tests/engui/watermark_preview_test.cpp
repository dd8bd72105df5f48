// The watermark preview: the paper's shape in the control, the turn by PositionKind, and the
// text centred where the printed page centres it; and a watermark and an overlay chosen on
// the page, printed through the driver and decoded.
#include <bmp_file.h>
#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>
#include <rvjob/page_files.h>
#include <winplat/spooler/spooler_testing.h>

#include "background_fixture.h"

using namespace enguitest;

namespace {

struct Box {
  long left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  void Add(long x, long y) {
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
  }
  bool Empty() const { return right < 0; }
  double CentreX() const { return (left + right + 1) / 2.0; }
  double CentreY() const { return (top + bottom + 1) / 2.0; }
};

class WatermarkPreview : public BackgroundTest {
 protected:
  static WATERMARK Item(WORD kind, WORD angle, WORD grey = 100) {
    WATERMARK w{};
    CopyStringZeroFill(w.Text, u"CENTRED", WATERMARK_CHARS);
    CopyStringZeroFill(w.FaceName, u"Arial", WATERMARK_CHARS);
    w.GreyPercent = grey;
    w.PointSize = 96;
    w.PositionKind = kind;
    w.Angle = angle;
    return w;
  }
  // The box of what the preview draws into a w x h white rectangle.
  static Box PreviewBox(const WATERMARK& item, int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    RECT rc = {0, 0, w, h};
    DrawWatermarkPreview(dc, &rc, &item);
    Box box;
    const auto* px = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((px[y * w + x] & 0xFFFFFF) != 0xFFFFFF) box.Add(x, y);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return box;
  }
  // Prints one empty page with the device mode and decodes it.
  rvjob::PageBitmap PrintPage(const DRIVER_DEVMODE& dm) {
    rvjob::PageBitmap raster;
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    EXPECT_TRUE(dc) << GetLastError();
    if (!dc) return raster;
    DOCINFOW doc{sizeof doc, u"background", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    EXPECT_FALSE(files.empty());
    if (files.empty()) return raster;
    std::ifstream in(files.back(), std::ios::binary);
    std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto check = rvjob::CheckJob(stream);
    EXPECT_FALSE(check.fault);
    if (check.fault || check.job.pages.size() != 1) return raster;
    EXPECT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
    return raster;
  }
  // The black pixels' box of a decoded page in the page's own orientation: A4 leaves the
  // printer long edge first, turned.
  static Box PageBox(const rvjob::PageBitmap& raster, bool sideways, long* width, long* height) {
    *width = sideways ? raster.height : raster.width;
    *height = sideways ? raster.width : raster.height;
    Box box;
    for (uint32_t j = 0; j < raster.height; ++j)
      for (uint32_t k = 0; k < raster.width; ++k)
        if ((raster.Row(j)[k / 8] >> (7 - k % 8)) & 1) {
          if (sideways) box.Add(j, *height - 1 - static_cast<long>(k));
          else box.Add(k, j);
        }
    return box;
  }
  static void WritePage(const rvjob::PageBitmap& raster, const std::string& file) {
    auto png = rvjob::EncodePng(raster);
    std::ofstream out((rvtest::BuildDir() / file).string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  DRIVER_DEVMODE PrintDevmode() {
    DRIVER_DEVMODE dm = ui_.UiWorkDevMode;
    dm.dmPublic.dmPrintQuality = dm.dmPublic.dmYResolution = 300;
    return dm;
  }
};

TEST_F(WatermarkPreview, ThePaperKeepsItsSizeAgainstAnA3SheetFillingTheControl) {
  struct Case {
    const char* name;
    short paper, orientation, width, length;
    RECT expected;
  } cases[] = {
      {"A4 portrait", DMPAPER_A4, DMORIENT_PORTRAIT, 0, 0, {23, 16, 77, 94}},
      {"A3 portrait", DMPAPER_A3, DMORIENT_PORTRAIT, 0, 0, {11, 0, 89, 110}},
      {"A4 landscape", DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 0, {15, 30, 85, 80}},
      {"longer than A3", DMPAPER_USER, DMORIENT_PORTRAIT, 3000, 5000, {17, 0, 83, 110}},
      // No paper and no size: drawn as A4 instead of dividing by nothing.
      {"paper 0 without a size", 0, DMORIENT_PORTRAIT, 0, 0, {23, 16, 77, 94}},
      {"paper 0 wide only", 0, DMORIENT_PORTRAIT, 0, 5000, {23, 16, 77, 94}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Public().dmPaperSize = c.paper;
    Public().dmOrientation = c.orientation;
    Public().dmPaperWidth = c.width;
    Public().dmPaperLength = c.length;
    RECT rc = {0, 0, 100, 110};
    FitPaperPreviewRect(&ui_, &rc);
    EXPECT_EQ(rc.left, c.expected.left);
    EXPECT_EQ(rc.top, c.expected.top);
    EXPECT_EQ(rc.right, c.expected.right);
    EXPECT_EQ(rc.bottom, c.expected.bottom);
  }
}

TEST_F(WatermarkPreview, ThePreviewTurnsTheTextByItsPositionKind) {
  struct Case {
    WORD kind, angle;
    int escapement;
  } cases[] = {{3, 45, 450}, {3, 360, 0}, {3, 0, 0}, {3, 270, 2700}, {1, 45, 900}, {0, 45, 0},
               {2, 45, 546},  // the diagonal of 100 x 141
               {7, 30, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " angle " << c.angle);
    WATERMARK w = Item(c.kind, c.angle);
    EXPECT_EQ(PreviewEscapement(&w, 100, 141), c.escapement);
  }
}

TEST_F(WatermarkPreview, ThePreviewAndThePrintedPageCentreTheTextInTheSamePlace) {
  struct Case {
    WORD kind, angle;
  } cases[] = {{3, 0}, {3, 45}, {3, 135}, {3, 200}, {3, 300}, {1, 45}, {2, 30}};
  const int pw = 200, ph = 283;  // an A4 preview
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " angle " << c.angle);
    WATERMARK item = Item(c.kind, c.angle);
    Box preview = PreviewBox(item, pw, ph);
    ASSERT_FALSE(preview.Empty());
    DRIVER_DEVMODE dm = PrintDevmode();
    DEVMODE_WATERMARK& b = dm.dmPrivate.Watermark;
    CopyStringZeroFill(b.WatermarkName, u"centred", WATERMARK_CHARS);
    CopyStringZeroFill(b.WatermarkText, item.Text, WATERMARK_CHARS);
    CopyStringZeroFill(b.WatermarkFace, item.FaceName, WATERMARK_CHARS);
    b.WatermarkDensity = item.GreyPercent;
    b.WatermarkSize = item.PointSize;
    b.WatermarkAngle = item.Angle;
    dm.dmPrivate.BackgroundKind = 0;
    dm.dmPrivate.WatermarkPages = 1;
    rvjob::PageBitmap raster = PrintPage(dm);
    ASSERT_GT(raster.width, 0u);
    long width = 0, height = 0;
    Box printed = PageBox(raster, raster.width > raster.height, &width, &height);
    ASSERT_FALSE(printed.Empty());
    if (c.kind == 3 && c.angle == 45) WritePage(raster, "background_printed_centred.png");
    // Within a few pixels of the preview, at the preview's scale: the glyphs' ink sits a
    // little off the centre of their cells, and a preview turned by its kind turns that too.
    EXPECT_NEAR(preview.CentreX() / pw, printed.CentreX() / width, 2.5 / pw);
    EXPECT_NEAR(preview.CentreY() / ph, printed.CentreY() / height, 2.5 / ph);
  }
}

TEST_F(WatermarkPreview, AWatermarkAndAnOverlayChosenOnThePagePrint) {
  WriteListFile("[Watermarks]\r\nNumberOfItems=2\r\n" + ItemSection(1, "COPY", "|0|COPY|100|Arial|72|0|0|0|0|3|45"));
  // A black square of one inch at 300 dpi.
  wmtest::BmpSpec square;
  square.width = square.height = 300;
  square.ppm = 11811;
  MakeDriverFile(u"square.bmp", wmtest::MakeBmp(square));
  auto choose = [&](const std::function<void(Robot& page)>& script) {
    LONG size = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(u"RV4400"), nullptr, nullptr, 0);
    std::vector<BYTE> out(static_cast<size_t>(size));
    DRIVER_DEVMODE in = PrintDevmode();
    Robot robot;
    robot.OnNextDialog([&](Robot& sheet) {
      ASSERT_TRUE(sheet.SelectTab(3));
      Robot page(sheet.SheetPage());
      script(page);
      sheet.Click(IDOK);
    });
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(u"RV4400"), reinterpret_cast<DEVMODEW*>(out.data()),
                                  &in.dmPublic, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    DRIVER_DEVMODE chosen;
    memcpy(&chosen, out.data(), sizeof chosen);
    return chosen;
  };

  DRIVER_DEVMODE dm = choose([](Robot& page) { ASSERT_TRUE(page.Select(IDC_WATERMARK_LIST, u"COPY")); });
  EXPECT_EQ(std::u16string(dm.dmPrivate.Watermark.WatermarkText), u"COPY");
  rvjob::PageBitmap raster = PrintPage(dm);
  WritePage(raster, "background_printed_watermark.png");
  long width = 0, height = 0;
  Box text = PageBox(raster, raster.width > raster.height, &width, &height);
  ASSERT_FALSE(text.Empty());
  EXPECT_NEAR(text.CentreX(), width / 2.0, width / 50.0);
  EXPECT_NEAR(text.CentreY(), height / 2.0, height / 50.0);

  dm = choose([](Robot& page) {
    ASSERT_TRUE(page.Click(IDC_BITMAP_OVERLAY));
    page.AnswerNextOpenFile(u"square.bmp");
    ASSERT_TRUE(page.Click(IDC_OVERLAY_SPECIFY));
  });
  EXPECT_EQ(dm.dmPrivate.BackgroundKind, 1u);
  EXPECT_EQ(dm.dmPrivate.Watermark.WatermarkName[0], 0);
  raster = PrintPage(dm);
  WritePage(raster, "background_printed_overlay.png");
  Box overlay = PageBox(raster, raster.width > raster.height, &width, &height);
  ASSERT_FALSE(overlay.Empty());
  EXPECT_NEAR(overlay.right - overlay.left + 1, 300, 3);
  EXPECT_NEAR(overlay.bottom - overlay.top + 1, 300, 3);
  EXPECT_NEAR(overlay.CentreX(), width / 2.0, 3);
  EXPECT_NEAR(overlay.CentreY(), height / 2.0, 3);
}

}  // namespace
