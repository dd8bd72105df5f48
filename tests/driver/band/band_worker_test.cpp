// Pages that leave through the band worker's thread: the port file holds the same bytes as on
// the serial path, for the settings that go through the worker and those that drain it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_fixture.h"

namespace drvtest {
namespace {

void SetWatermark(DRIVER_DEVMODE& dm) {
  DEVMODE_WATERMARK& wm = dm.dmPrivate.Watermark;
  std::memset(&wm, 0, sizeof wm);
  std::char_traits<char16_t>::copy(wm.WatermarkName, u"Draft", 5);
  std::char_traits<char16_t>::copy(wm.WatermarkFace, u"Arial", 5);
  std::char_traits<char16_t>::copy(wm.WatermarkText, u"DRAFT", 5);
  wm.WatermarkDensity = 60;
  wm.WatermarkSize = 96;
  wm.WatermarkAngle = 30;
  dm.dmPrivate.BackgroundKind = 0;
  dm.dmPrivate.WatermarkPages = 1;
}

class BandWorkerTest : public DriverTest {
 protected:
  void TearDown() override {
    unsetenv("RV_BAND_WORKER");
    DriverTest::TearDown();
  }
  Bytes PrintWith(const char* worker, const DRIVER_DEVMODE& dm, int pages) {
    setenv("RV_BAND_WORKER", worker, 1);
    return Print(dm, pages).stream;
  }
};

TEST_F(BandWorkerTest, ThePortFileIsTheSameAsOnTheSerialPath) {
  // Small pages at low resolutions keep the test quick; 600 and 1200 dpi once each.
  struct Case {
    const char* name;
    short dpi, orientation, paper;
    void (*set)(DRIVER_DEVMODE&);
    int pages;
  } cases[] = {
      {"plain", 600, DMORIENT_PORTRAIT, DMPAPER_A5, nullptr, 2},
      {"landscape", 300, DMORIENT_LANDSCAPE, DMPAPER_A5, nullptr, 2},
      {"1200 dpi", 1200, DMORIENT_PORTRAIT, DMPAPER_A5, nullptr, 1},
      {"watermark", 300, DMORIENT_PORTRAIT, DMPAPER_A5, SetWatermark, 2},
      {"economy, mirrored, turned", 300, DMORIENT_PORTRAIT, DMPAPER_A5,
       [](DRIVER_DEVMODE& dm) {
         dm.dmPrivate.Economy = 1;
         dm.dmPrivate.Mirror = 1;
         dm.dmPrivate.Rotate180 = 1;
       },
       2},
      {"2 up", 300, DMORIENT_PORTRAIT, DMPAPER_A5, [](DRIVER_DEVMODE& dm) { dm.dmPrivate.PagesPerSheet = 2; }, 3},
      {"reverse order", 300, DMORIENT_PORTRAIT, DMPAPER_A5, [](DRIVER_DEVMODE& dm) { dm.dmPrivate.ReverseOrder = 1; },
       2},
      {"manual duplex", 300, DMORIENT_PORTRAIT, DMPAPER_A5,
       [](DRIVER_DEVMODE& dm) { dm.dmPublic.dmDuplex = DMDUP_MANUAL; }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DRIVER_DEVMODE dm = Devmode(c.dpi, c.orientation, c.paper);
    if (c.set) c.set(dm);
    const Bytes serial = PrintWith("0", dm, c.pages);
    const Bytes pipelined = PrintWith("1", dm, c.pages);
    ASSERT_FALSE(serial.empty());
    Checked(pipelined);
    EXPECT_TRUE(serial == pipelined) << serial.size() << " bytes serially, " << pipelined.size() << " pipelined";
  }
}

}  // namespace
}  // namespace drvtest
