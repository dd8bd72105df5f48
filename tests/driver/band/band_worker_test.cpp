// Pages that leave through the band worker's coders: the port file holds the same bytes as on
// the serial path, with one coder and with two, for the settings that go through the worker
// and those that drain it.
#include <gtest/gtest.h>
#include <winplat/process/memory_testing.h>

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
  Bytes PrintWith(const char* worker, const DRIVER_DEVMODE& dm, int pages, const PageFunction& draw = TestDrawing) {
    setenv("RV_BAND_WORKER", worker, 1);
    return Print(dm, pages, draw).stream;
  }
  // The job on the serial path, then with one coder and with two: the same bytes each time.
  void ExpectSameOnEveryPath(const DRIVER_DEVMODE& dm, int pages, const PageFunction& draw = TestDrawing) {
    const Bytes serial = PrintWith("0", dm, pages, draw);
    ASSERT_FALSE(serial.empty());
    for (const char* coders : {"1", "2"}) {
      const Bytes pipelined = PrintWith(coders, dm, pages, draw);
      Checked(pipelined);
      EXPECT_TRUE(serial == pipelined) << serial.size() << " bytes serially, " << pipelined.size() << " with "
                                       << coders << " coders";
    }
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
    ExpectSameOnEveryPath(dm, c.pages);
  }
}

bool Noise(long x, long y) {
  const unsigned long v = static_cast<unsigned long>(x) * 2654435761u ^ static_cast<unsigned long>(y) * 40503u;
  return ((v >> 7) ^ (v >> 13)) % 3 == 0;
}

TEST_F(BandWorkerTest, PagesLeaveInTheirOrderWhenALaterOneIsCodedFirst) {
  // Noise codes slowly, a blank page at once: with two coders each blank page is ready before
  // the noisy one ahead of it, and must wait for it.
  const PageFunction noiseThenBlank = [](int page, long x, long y) { return page % 2 == 0 && Noise(x, y); };
  ExpectSameOnEveryPath(Devmode(300, DMORIENT_PORTRAIT, DMPAPER_A5), 6, noiseThenBlank);
}

TEST_F(BandWorkerTest, APageWithoutMemoryToBeHeldGoesStraightOutInItsTurn) {
  // The first pages, noisy at the top only, leave each coder its copies of the rows and a
  // buffer for a small page; the pages after them are noisy all over, need more, and from
  // their start on no memory is to be had: part of such a page is held when the rest must go
  // straight out.
  const PageFunction blankThenNoise = [](int page, long x, long y) { return (page >= 2 || y < 200) && Noise(x, y); };
  const DRIVER_DEVMODE dm = Devmode(300, DMORIENT_PORTRAIT, DMPAPER_A5);
  const Bytes serial = PrintWith("0", dm, 4, blankThenNoise);
  setenv("RV_BAND_WORKER", "2", 1);
  const Bytes pipelined = Print(dm, 4, blankThenNoise, [](SURFOBJ*, int page) {
                            if (page == 2) winplat::memtest::FailAllAllocations(winplat::memtest::Allocator::Local, true);
                          }).stream;
  winplat::memtest::ClearFailures();
  ASSERT_FALSE(serial.empty());
  EXPECT_TRUE(serial == pipelined) << serial.size() << " bytes serially, " << pipelined.size() << " with 2 coders";
}

}  // namespace
}  // namespace drvtest
