// The watermark preview: the paper's shape in the control, the turn by PositionKind, and the
// text centred where the printed page centres it; and a watermark and an overlay chosen on
// the page, printed through the driver and decoded.
#include <bmp_file.h>
#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>
#include <rvjob/page_files.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <cmath>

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

// Ink as points in the pixels of its paper, with the paper's size.
struct Ink {
  std::vector<std::pair<double, double>> points;
  double width = 0, height = 0;
  Box Bounds() const {
    Box box;
    for (auto& [x, y] : points) box.Add(static_cast<long>(x), static_cast<long>(y));
    return box;
  }
  double CentreX() const { return Bounds().CentreX(); }
  double CentreY() const { return Bounds().CentreY(); }
  // The direction of the ink's long axis, in degrees counter-clockwise from the paper's
  // x axis as the page is seen (its y grows downwards), 0 to 180.
  double Axis() const {
    double mx = 0, my = 0;
    for (auto& [x, y] : points) mx += x, my += y;
    mx /= static_cast<double>(points.size()), my /= static_cast<double>(points.size());
    double xx = 0, yy = 0, xy = 0;
    for (auto& [x, y] : points) xx += (x - mx) * (x - mx), yy += (y - my) * (y - my), xy += (x - mx) * (y - my);
    double degrees = 0.5 * std::atan2(-2 * xy, xx - yy) * 180 / M_PI;
    return degrees < 0 ? degrees + 180 : degrees;
  }
  // The ink's length along the axis and its height across it.
  void Extent(double axis, double* along, double* across) const {
    const double t = axis * M_PI / 180, c = std::cos(t), s = std::sin(t);
    double a0 = 1e18, a1 = -1e18, b0 = 1e18, b1 = -1e18;
    for (auto& [x, y] : points) {
      double a = x * c - y * s, b = x * s + y * c;
      a0 = std::min(a0, a), a1 = std::max(a1, a), b0 = std::min(b0, b), b1 = std::max(b1, b);
    }
    *along = a1 - a0, *across = b1 - b0;
  }
  // Where the ink's weight lies along the axis: its mean less the middle of its extent, in
  // parts of the extent; a text heavier at its start leans its way.
  double Lean(double axis) const {
    const double t = axis * M_PI / 180, c = std::cos(t), s = std::sin(t);
    double a0 = 1e18, a1 = -1e18, sum = 0;
    for (auto& [x, y] : points) {
      double a = x * c - y * s;
      a0 = std::min(a0, a), a1 = std::max(a1, a), sum += a;
    }
    return (sum / static_cast<double>(points.size()) - (a0 + a1) / 2) / (a1 - a0);
  }
};

// How far apart two axes are, in degrees.
double AngleApart(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 180);
  return std::min(d, 180 - d);
}

class WatermarkPreview : public BackgroundTest {
 protected:
  // A text turned by its angle is heavier at its start, so that the way it runs shows.
  static WATERMARK Item(WORD kind, WORD angle, WORD grey = 100) {
    WATERMARK w{};
    CopyStringZeroFill(w.Text, kind == WATERMARK_AT_ANGLE ? u"MMMM...." : u"CENTRED", WATERMARK_CHARS);
    CopyStringZeroFill(w.FaceName, u"Arial", WATERMARK_CHARS);
    w.GreyPercent = grey;
    w.PointSize = 96;
    w.PositionKind = kind;
    w.Angle = angle;
    return w;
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
  static Ink PageInk(const rvjob::PageBitmap& raster, bool sideways) {
    Ink ink;
    ink.width = sideways ? raster.height : raster.width;
    ink.height = sideways ? raster.width : raster.height;
    for (uint32_t j = 0; j < raster.height; ++j)
      for (uint32_t k = 0; k < raster.width; ++k)
        if ((raster.Row(j)[k / 8] >> (7 - k % 8)) & 1) {
          if (sideways) ink.points.emplace_back(j, ink.height - 1 - k);
          else ink.points.emplace_back(k, j);
        }
    return ink;
  }
  static Box PageBox(const rvjob::PageBitmap& raster, bool sideways, long* width, long* height) {
    Ink ink = PageInk(raster, sideways);
    *width = static_cast<long>(ink.width);
    *height = static_cast<long>(ink.height);
    return ink.Bounds();
  }
  // What the page's preview control shows inside the paper it draws, from a picture of the
  // sheet.
  Ink PreviewInk(HWND control, const winplat::user::testing::Image& image) {
    RECT frame, rc;
    GetWindowRect(GetAncestor(control, GA_ROOT), &frame);
    POINT origin = {0, 0};
    ClientToScreen(control, &origin);
    GetClientRect(control, &rc);
    FitPaperPreviewRect(&ui_, &rc);
    InflateRect(&rc, -1, -1);
    Ink ink;
    ink.width = rc.right - rc.left;
    ink.height = rc.bottom - rc.top;
    for (long y = rc.top; y < rc.bottom; ++y)
      for (long x = rc.left; x < rc.right; ++x)
        if ((image.At(origin.x - frame.left + x, origin.y - frame.top + y) & 0xFFFFFF) != 0xFFFFFF)
          ink.points.emplace_back(x - rc.left, y - rc.top);
    return ink;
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

TEST_F(WatermarkPreview, ThePreviewAndThePrintedPageTurnAndCentreTheTextAlike) {
  struct Case {
    WORD kind, angle;
  } cases[] = {{3, 0}, {3, 45}, {3, 135}, {3, 200}, {3, 300}, {1, 45}, {2, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " angle " << c.angle);
    WATERMARK item = Item(c.kind, c.angle);
    WriteListFile("[Watermarks]\r\nNumberOfItems=2\r\n" +
                  ItemSection(1, "centred", "|0|" + winplat::ToUtf8(item.Text) + "|100|Arial|96|0|0|0|0|" + std::to_string(c.kind) + "|" +
                                                std::to_string(c.angle)));
    // The ink inside the paper of the page's own preview, with the paper's size.
    Ink preview;
    OpenPage([&](Robot& sheet, Robot& p) {
      ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"centred"));
      winplat::user::testing::Image image;
      ASSERT_TRUE(sheet.Render(&image));
      preview = PreviewInk(GetDlgItem(p.Window(), IDC_WATERMARK_PREVIEW), image);
      sheet.Click(IDCANCEL);
    });
    ASSERT_GT(preview.points.size(), 20u);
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
    Ink printed = PageInk(raster, raster.width > raster.height);
    ASSERT_GT(printed.points.size(), 20u);
    if (c.kind == 3 && c.angle == 45) WritePage(raster, "background_printed_centred.png");
    // Within a few pixels of the preview, at the preview's scale: the glyphs' ink sits a
    // little off the centre of their cells, and a preview turned by its kind turns that too.
    EXPECT_NEAR(preview.CentreX() / preview.width, printed.CentreX() / printed.width, 2.5 / preview.width);
    EXPECT_NEAR(preview.CentreY() / preview.height, printed.CentreY() / printed.height, 2.5 / preview.height);
    if (c.kind != WATERMARK_AT_ANGLE) continue;  // the preview turns by the kind, the printout by the angle
    // The same turn: the text's axis, its extent along and across it, and the text running
    // the same way along the axis. The preview's text has its size in the screen's inches
    // while its paper has the control's size, so the two agree in shape, and in size against
    // their papers only roughly.
    const double axis = printed.Axis();
    EXPECT_LT(AngleApart(preview.Axis(), axis), 3.0) << preview.Axis() << " against " << axis;
    double previewLength = 0, previewHeight = 0, printedLength = 0, printedHeight = 0;
    preview.Extent(axis, &previewLength, &previewHeight);
    printed.Extent(axis, &printedLength, &printedHeight);
    EXPECT_NEAR(previewHeight / previewLength, printedHeight / printedLength, 0.15 * printedHeight / printedLength);
    EXPECT_NEAR(previewLength / preview.width, printedLength / printed.width, 0.25 * printedLength / printed.width);
    // The text's heavy start: it leans the same way on both, clearly.
    const double lean = printed.Lean(axis);
    EXPECT_GT(std::fabs(lean), 0.05);
    EXPECT_GT(preview.Lean(axis) * lean, 0) << "the text runs the other way";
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
