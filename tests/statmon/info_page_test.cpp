// The information page printed through the driver, decoded as the printer receives it.
#include "statmon_fixture.h"

#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>
#include <rvjob/page_files.h>
#include <winplat/machine/clock.h>
#include <winplat/spooler/spooler_testing.h>

#include <devmode.h>

#include <fstream>
#include <iterator>

using namespace smtest;

namespace {

// Every test starts with the model printer on LPT1:; SetResolution and PrintedPage let a test
// print at a chosen resolution and read back the single page the port received.
class InfoPageTest : public StatmonTest {
 protected:
  void SetUp() override {
    StatmonTest::SetUp();
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
    lmstub::WriteKey(SF_JOB, "LMRun", "1");
  }
  // The device mode with dmPrintQuality and dmYResolution both set to dpi is stored in the
  // printer's level-2 info, so later prints use that resolution.
  void SetResolution(short dpi) {
    std::u16string name = u"Hadrel RV4400";
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
    DRIVER_DEVMODE dm;
    SetDefaultDevmode(&dm, name.c_str());
    dm.dmPublic.dmPrintQuality = dm.dmPublic.dmYResolution = dpi;
    DWORD needed = 0;
    // The first call only asks for the size; the second fills the buffer with the current info.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    // Only the device mode is replaced; the rest of the level-2 info is written back as read, and
    // dm lives until SetPrinterW returns.
    info->pDevMode = &dm.dmPublic;
    ASSERT_TRUE(SetPrinterW(h, 2, buffer.data(), 0)) << GetLastError();
    ClosePrinter(h);
  }
  // The page as drawn (x right, y down), whichever way the printer takes it.
  struct Page {
    rvjob::PageBitmap raster;
    bool sideways = false;
    int width = 0, height = 0;
    bool Black(int x, int y) const {
      uint32_t line = sideways ? x : y, column = sideways ? height - 1 - y : x;
      // Negative drawn coordinates wrap to large unsigned values, fail this check and read as
      // white.
      if (line >= raster.height || column >= raster.width) return false;
      // Rows hold one bit per pixel with the leftmost pixel in the high bit: column 10 is bit 0x20
      // of byte 1.
      return raster.Row(line)[column / 8] & (0x80 >> (column % 8));
    }
    // Counts black pixels in the half-open box from (x0, y0) up to but not including (x1, y1).
    int BlackIn(int x0, int y0, int x1, int y1) const {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Black(x, y);
      return n;
    }
  };
  Page PrintedPage(const std::string& png) {
    Page page;
    HDC dc = CreateDCA(nullptr, "Hadrel RV4400", nullptr, nullptr);
    // HORZRES and VERTRES give the page in drawn orientation; comparing VERTRES with the raster's
    // height later tells whether the printer took it sideways.
    page.width = GetDeviceCaps(dc, HORZRES);
    page.height = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    EXPECT_EQ(files.size(), 1u);
    if (files.empty()) return page;
    std::ifstream in(files.back(), std::ios::binary);
    std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto check = rvjob::CheckJob(stream);
    EXPECT_FALSE(check.fault);
    EXPECT_EQ(check.job.pages.size(), 1u);
    // On a fault or with no page the raster stays empty, which the caller's height check catches.
    if (check.fault || check.job.pages.empty()) return page;
    EXPECT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], page.raster));
    page.sideways = page.raster.height != static_cast<uint32_t>(page.height);
    auto bytes = rvjob::EncodePng(page.raster);
    std::ofstream((rvtest::BuildDir() / png).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return page;
  }
};

TEST_F(InfoPageTest, TheTextStandsWhereItsMillimetresSayAtBothResolutions) {
  struct Geometry {
    short dpi;
    int step, firstLine, labels, values, frameLeft, frameRight, frameTop, frameBottom, bannerX, bannerY;
  };
  // Each 600 dpi figure is twice its 300 dpi one within rounding, since the layout is given in
  // millimetres.
  const Geometry cases[] = {
      {600, 236, 1653, 944, 2361, 472, 4251, 1417, 5196, 118, 236},
      {300, 118, 826, 472, 1180, 236, 2125, 708, 2597, 59, 118},
  };
  for (const auto& g : cases) {
    SCOPED_TRACE(g.dpi);
    // Each resolution starts from a recreated machine, and driverInstalled_ is cleared so
    // AddModelPrinter installs the driver again.
    Recreate("xp");
    winplat::clock_testing::Drive();
    driverInstalled_ = false;
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
    lmstub::WriteKey(SF_JOB, "LMRun", "1");
    lmstub::WriteKey(SF_JOB, "Tray1", "133");
    SetResolution(g.dpi);
    ASSERT_EQ(Start(""), SM_RUNNING);
    Report(66, 0);
    Report(124, 0x0102);
    ASSERT_TRUE(PrintInformationPage());
    Page page = PrintedPage("statmon_info_page_" + std::to_string(g.dpi) + ".png");
    ASSERT_GT(page.raster.height, 0u);
    // The frame's four sides.
    int mid = (g.frameTop + g.frameBottom) / 2, centre = (g.frameLeft + g.frameRight) / 2;
    // Each side is probed with a strip three pixels wide across its expected place: at 600 dpi the
    // left side is x 471 to 473 at y (1417 + 5196) / 2 = 3306.
    EXPECT_GT(page.BlackIn(g.frameLeft - 1, mid, g.frameLeft + 2, mid + 1), 0);
    EXPECT_GT(page.BlackIn(g.frameRight - 2, mid, g.frameRight + 1, mid + 1), 0);
    EXPECT_GT(page.BlackIn(centre, g.frameTop - 1, centre + 1, g.frameTop + 2), 0);
    EXPECT_GT(page.BlackIn(centre, g.frameBottom - 2, centre + 1, g.frameBottom + 1), 0);
    EXPECT_EQ(page.BlackIn(g.frameLeft + 3, mid, g.labels - 1, mid + 1), 0) << "nothing left of the labels";
    // The banner's black border at its corner.
    EXPECT_GT(page.BlackIn(g.bannerX, g.bannerY, g.bannerX + 4, g.bannerY + 4), 8);
    // Each line's label starts at the label column; values at the value column.
    for (int row : {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13}) {
      SCOPED_TRACE(row);
      // Lines are step apart: at 600 dpi row 2 starts at 1653 + 2 * 236 = 2125.
      int top = g.firstLine + row * g.step;
      EXPECT_GT(page.BlackIn(g.labels, top, g.labels + g.step / 2, top + g.step / 2), 0);
      // A quarter step left of the label column must be empty, so the text starts at the column,
      // not before it.
      EXPECT_EQ(page.BlackIn(g.labels - g.step / 4, top, g.labels - 1, top + g.step / 2), 0);
    }
    for (int row : {3, 4, 6, 7, 8, 9, 12}) {
      SCOPED_TRACE(row);
      int top = g.firstLine + row * g.step;
      EXPECT_GT(page.BlackIn(g.values, top, g.values + g.step / 2, top + g.step / 2), 0);
      // The font keeps its 100 device units at either resolution: at 300 dpi the firmware
      // label runs on past the value column, so nothing is clear before the value there.
      if (row == 3 && g.dpi == 300) continue;
      EXPECT_EQ(page.BlackIn(g.values - g.step / 6, top, g.values - 1, top + g.step / 2), 0);
    }
    // Rows 5 and 10 must be blank from the label column to near the frame's right side, in the
    // middle part of the line.
    for (int row : {5, 10}) EXPECT_EQ(page.BlackIn(g.labels, g.firstLine + row * g.step + g.step / 4, g.frameRight - 4,
                                                   g.firstLine + row * g.step + g.step / 2), 0);
    // The monitor is ended before the next case recreates the machine.
    EndStatusMonitor();
    Pump();
    running_ = false;
  }
}

TEST_F(InfoPageTest, TheTimeIsChinasAndThePageTextsComeFromTheReports) {
  struct TimeCase {
    uint64_t fileTime;
    const char* text;
  };
  // 2007-06-03 was a Sunday.
  constexpr uint64_t kJune3 = 128253024000000000ull;  // 00:00 UTC
  const TimeCase cases[] = {
      {kJune3 + (17ull * 3600 + 30 * 60) * 10000000, "Monday,June 4, 2007 1:30:0"},
      {kJune3 + (15ull * 3600 + 59 * 60 + 7) * 10000000, "Sunday,June 3, 2007 23:59:7"},
      {kJune3 - 28ull * 24 * 3600 * 10000000 + 20ull * 3600 * 10000000, "Monday,May 7, 2007 4:0:0"},
  };
  for (const auto& c : cases) {
    // The clock is fixed at the case's FILETIME, in 100-ns units; the expected texts are 8 hours
    // ahead of UTC: 17:30 UTC on June 3 reads as 1:30 on June 4.
    winplat::clock_testing::Drive(1000000, c.fileTime);
    char text[128];
    // Filling with 'x' shows that FormatPageTime writes the terminator itself at the length it
    // returns.
    std::fill(std::begin(text), std::end(text), 'x');
    int n = FormatPageTime(text);
    EXPECT_EQ(std::string(text, n), c.text);
    EXPECT_EQ(text[n], '\0') << "terminated";
  }
  // GetDriverVersionString fills g_Monitor.DriverVersionText, checked next.
  EXPECT_TRUE(GetDriverVersionString());
  EXPECT_STREQ(g_Monitor.DriverVersionText, "1.0.0.1");
}

// The spooler refuses the document of a printer on its way out: the page ends cleanly, and
// since a device context was made the result is success, as the caller is told.
TEST_F(InfoPageTest, ADocumentTheSpoolerRefusesEndsCleanlyAsSuccess) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  std::u16string name = u"Hadrel RV4400";
  HANDLE keep = nullptr, doomed = nullptr;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &keep, nullptr));
  ASSERT_TRUE(OpenPrinterW(name.data(), &doomed, &all));
  ASSERT_TRUE(DeletePrinter(doomed)) << GetLastError();  // pending while a handle is open
  // Counting the port's files first lets the check ignore earlier output.
  size_t before = winplat::spooler::PortOutput(u"LPT1:").size();
  EXPECT_TRUE(PrintInformationPage());
  EXPECT_EQ(QueuedJobs(name), 0u);
  // No file is added: the refused document sent nothing to the port.
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), before);
  ClosePrinter(doomed);
  ClosePrinter(keep);
}

TEST_F(InfoPageTest, APrinterThatCannotPrintGivesFailure) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  // Watching a printer that does not exist makes the print fail.
  CopyPrinterName(g_Monitor.WatchedPrinter, "No such printer");
  EXPECT_FALSE(PrintInformationPage());
  EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").size() <= 1u);
}

}  // namespace
