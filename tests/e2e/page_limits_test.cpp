// Pages at the edges of what the job stream can describe (its raster and size fields are
// 16-bit): a custom form at the last size within each limit prints a page the printer
// takes; at the first size past it the driver refuses the page where it is set up, with a
// clear error, and nothing reaches the port.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/spooler/spooler_testing.h>

#include <rvjob/job_stream.h>

#include <fstream>
#include <iterator>

#include "forms.h"
#include "driver_fixture.h"

namespace {

class PageLimitsTest : public drvtest::DriverTest {
 protected:
  // A form of the size in micrometres; the name is returned.
  std::u16string Form(LONG cx, LONG cy) {
    std::u16string name = u"Limit " + std::u16string(1, u'A' + static_cast<char16_t>(forms_++));
    FORM_INFO_1W form = {};
    form.pName = name.data();
    form.Size = {cx, cy};
    form.ImageableArea = {CUSTOM_FORM_MARKER, 266 + forms_, cx, cy};  // the driver's own form, with its paper id
    EXPECT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    return name;
  }
  struct Outcome {
    HDC dc = nullptr;
    DWORD error = 0;
    int endDoc = 0;
    std::vector<BYTE> stream;
  };
  Outcome PrintPage(const std::u16string& form, short dpi) {
    DRIVER_DEVMODE dm = drvtest::Devmode(dpi);
    dm.dmPublic.dmFields = (dm.dmPublic.dmFields | DM_FORMNAME) & ~(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    std::copy(form.begin(), form.end(), dm.dmPublic.dmFormName);
    dm.dmPublic.dmFormName[form.size()] = 0;
    Outcome o;
    size_t before = winplat::spooler::PortOutput(u"LPT1:").size();
    o.dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    if (!o.dc) {
      o.error = GetLastError();
      return o;
    }
    DOCINFOW doc{sizeof doc, u"limits", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(o.dc, &doc), 0);
    EXPECT_GT(StartPage(o.dc), 0);
    PatBlt(o.dc, 0, 0, 64, 64, BLACKNESS);  // something for the coder to code
    EXPECT_GT(EndPage(o.dc), 0);
    o.endDoc = EndDoc(o.dc);
    DeleteDC(o.dc);
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    if (files.size() > before) {
      std::ifstream in(files.back(), std::ios::binary);
      o.stream.assign(std::istreambuf_iterator<char>(in), {});
    }
    return o;
  }
  int forms_ = 0;
};

// At 600 dpi, portrait. The printable area is the paper less 5 mm on every side, in whole
// multiples of 32 pixels; the custom size record holds the paper in pixels.
TEST_F(PageLimitsTest, EachLimitAtTheLastSizeWithinAndTheFirstPast) {
  struct Case {
    const char* limit;
    LONG cx, cy;  // micrometres
    bool fits;
  } cases[] = {
      {"raster line of at most 30720 pixels", 1311800, 200000, true},
      {"raster line of at most 30720 pixels", 1311900, 200000, false},
      {"paper length in the 16-bit size record", 200000, 2774300, true},
      {"paper length in the 16-bit size record", 200000, 2774400, false},
      {"a printable area at all", 11400, 11400, true},
      {"a printable area at all", 11300, 200000, false},
      {"a printable area at all", 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.limit) + (c.fits ? ", last within" : ", first past"));
    auto o = PrintPage(Form(c.cx, c.cy), 600);
    if (!c.fits) {
      EXPECT_EQ(o.dc, nullptr);
      EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));
      EXPECT_TRUE(o.stream.empty());
      continue;
    }
    ASSERT_NE(o.dc, nullptr) << o.error;
    EXPECT_GT(o.endDoc, 0);
    auto check = rvjob::CheckJob(o.stream);
    EXPECT_FALSE(check.fault) << check.fault->message;
    EXPECT_EQ(check.job.pages.size(), 1u);
  }
}

}  // namespace
