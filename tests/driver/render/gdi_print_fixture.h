// Pages drawn through GDI on the installed printer, the way an application prints them, and
// read back as the printer decodes them.
#pragma once

#include <gtest/gtest.h>
#include <win/windows.h>

#include <functional>

#include "driver_fixture.h"

namespace drvtest {

// A decoded page and the size of the page GDI drew on.
struct GdiPage {
  rvjob::PageBitmap raster;
  int width = 0, height = 0;
  // Whether page pixel (x, y) printed black, for a page neither turned, mirrored nor scaled:
  // a page the printer takes sideways (A4 is fed long edge first) arrives turned, page
  // column x being raster line x.
  bool Black(long x, long y) const {
    const bool sideways = raster.height != static_cast<uint32_t>(height);
    const uint32_t line = static_cast<uint32_t>(sideways ? x : y);
    const uint32_t col = static_cast<uint32_t>(sideways ? height - 1 - y : x);
    return (raster.Row(line)[col / 8] >> (7 - col % 8)) & 1;
  }
};

class GdiPrintTest : public DriverTest {
 protected:
  // One job of one page: draw(dc, width, height) between StartPage and EndPage.
  GdiPage PrintPage(const DRIVER_DEVMODE& dm, const std::function<void(HDC, int, int)>& draw) {
    GdiPage page;
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    EXPECT_TRUE(dc) << GetLastError();
    if (!dc) return page;
    page.width = GetDeviceCaps(dc, HORZRES);
    page.height = GetDeviceCaps(dc, VERTRES);
    DOCINFOW doc{sizeof doc, u"page", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    draw(dc, page.width, page.height);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const Bytes stream = LastPortFile();
    const rvjob::Job job = Checked(stream);
    EXPECT_EQ(job.pages.size(), 1u);
    if (job.pages.size() == 1) page.raster = Decoded(stream, job.pages[0]);
    return page;
  }
};

}  // namespace drvtest
