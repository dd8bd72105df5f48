// A custom size made and chosen in the document sheet's Paper page prints at that size: the
// sheet's device mode reaches the driver, and the printer receives a page of the form.
#include <win/test_robot.h>
#include <winplat/spooler/spooler_testing.h>

#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

class CustomPaperPrintTest : public CoreTest {};

TEST_F(CustomPaperPrintTest, ACustomSizeChosenInTheSheetPrintsAtThatSize) {
  LPWSTR name = const_cast<LPWSTR>(u"RV4400");
  LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  std::vector<BYTE> out(static_cast<size_t>(size));
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  Robot robot;
  robot.OnNextDialog([&](Robot& sheet) {
    ASSERT_TRUE(sheet.SelectTab(1));
    Robot page(sheet.SheetPage());
    page.OnNextDialog([&](Robot& dialog) {
      SetDlgItemTextW(dialog.Window(), 260, u"Slip 180 x 250");
      SetDlgItemInt(dialog.Window(), 152, 1800, FALSE);
      SetDlgItemInt(dialog.Window(), 153, 2500, FALSE);
      ASSERT_TRUE(dialog.Click(261));
      ASSERT_TRUE(dialog.Click(IDOK));
    });
    ASSERT_TRUE(page.Click(102));
    // The automatic source takes no custom size: the manual tray does.
    ASSERT_TRUE(page.Select(114, u"手动纸盒"));
    ASSERT_TRUE(sheet.Click(IDOK));
  });
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, dm, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(dm->dmPaperSize, 266);
  EXPECT_EQ(std::u16string(dm->dmFormName), u"Slip 180 x 250");

  HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, dm);
  ASSERT_NE(dc, nullptr) << GetLastError();
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), 180 * dpi * 10 / 254, 2);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), 250 * dpi * 10 / 254, 2);
  DOCINFOW doc{sizeof doc, u"slip", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  PatBlt(dc, 0, 0, 100, 100, BLACKNESS);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  auto files = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_FALSE(files.empty());
  std::ifstream in(files.back(), std::ios::binary);
  std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto check = rvjob::CheckJob(stream);
  ASSERT_FALSE(check.fault) << check.fault->message;
  ASSERT_EQ(check.job.pages.size(), 1u);
  const rvjob::Page& printed = check.job.pages[0];
  EXPECT_EQ(printed.paper, 255) << "sent as a custom size";
  EXPECT_NEAR(printed.paperWidth, 180 * dpi * 10 / 254, 2);
  EXPECT_NEAR(printed.paperHeight, 250 * dpi * 10 / 254, 2);
  rvjob::PageBitmap bitmap;
  ASSERT_FALSE(rvjob::DecodePage(stream, printed, bitmap));
  // The raster is the printable area, the paper less 5 mm on every side in whole 32-pixel
  // steps, fed long edge first or not: its sides against the paper's.
  const uint32_t shortRaster = std::min(bitmap.width, bitmap.height), longRaster = std::max(bitmap.width, bitmap.height);
  const uint32_t shortPaper = std::min(printed.paperWidth, printed.paperHeight);
  const uint32_t longPaper = std::max(printed.paperWidth, printed.paperHeight);
  const uint32_t margins = 10 * dpi * 10 / 254;
  EXPECT_LE(shortRaster, shortPaper - margins);
  EXPECT_GT(shortRaster + 32, shortPaper - margins);
  EXPECT_LE(longRaster, longPaper - margins);
  EXPECT_GT(longRaster + 32, longPaper - margins);
}

}  // namespace
