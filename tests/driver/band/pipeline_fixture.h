// Prints jobs through the driver's document, page and band entries the way GDI calls them,
// drawing each band from a page function, and reads back what the port received.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <rvjob/job_stream.h>
#include <rvjob/page_bitmap.h>

#include "driver_fixture.h"

namespace pipetest {

// Whether page pixel (x, y) is black.
using PageFunction = std::function<bool(int page, long x, long y)>;

// An asymmetric drawing: stripes of blocks, a diagonal, a mark in the top-left corner, so
// that every turn or mirror of it is told apart from it.
bool TestDrawing(int page, long x, long y);

// What the job's settings do to a page before it leaves, and the size of the page GDI drew.
struct PageTransform {
  long width = 0, height = 0;  // the part of the drawn page that prints (one tile of a poster)
  long tileWidth = 0, tileHeight = 0;  // poster tiles, left to right, then top to bottom
  bool vertical = false;       // raster rows are page columns (clockwise turn)
  bool rotate180 = false, mirror = false, invert = false;
  long paddingRows = 0;        // white rows the 1200-dpi page end adds
};

struct PrintedJob {
  std::vector<std::uint8_t> stream;
  rvjob::CheckResult check;
  PageTransform transform;
  PDEV settings{};  // the PDEV as it was at the job's end (pointers stale)
};

class PipelineTest : public drvtest::DriverTest {
 protected:
  void SetUp() override;

  // The driver's defaults (A4, 600 dpi) changed by the caller.
  static DRIVER_DEVMODE Devmode(short dpi, short orientation);

  // One job of pages drawn band by band; between(page) runs before each page's start.
  PrintedJob Print(const DRIVER_DEVMODE& dm, int pages, const PageFunction& draw = TestDrawing,
                   const std::function<void(SURFOBJ*, int page)>& before = {});

  // A device enabled and a spooler document started on its printer, for tests that call
  // the entries themselves; Close ends both and returns what the port received.
  SURFOBJ* Open(const DRIVER_DEVMODE& dm);
  std::vector<std::uint8_t> Close();
  // Draws nothing: starts and sends one page band by band.
  void PrintBlankPage(SURFOBJ* pso);
  drvtest::Device device_;
  SURFOBJ* pso_ = nullptr;

  // Decoded page i of a job (fails the test on a fault).
  rvjob::PageBitmap Decode(const PrintedJob& job, size_t page);
  // Counts the pixels of the decoded raster that differ from the drawing after the
  // transformation; the first few are reported.
  long Mismatches(const rvjob::PageBitmap& raster, const PageTransform& t, int page, const PageFunction& draw = TestDrawing,
                  int tile = 0);

  template <class F>
  F Entry(ULONG index) const {
    for (ULONG i = 0; i < ded_.c; ++i)
      if (ded_.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(ded_.pdrvfn[i].pfn));
    return nullptr;
  }

  decltype(&DrvStartDoc) startDoc_ = nullptr;
  decltype(&DrvEndDoc) endDoc_ = nullptr;
  decltype(&DrvStartPage) startPage_ = nullptr;
  decltype(&DrvSendPage) sendPage_ = nullptr;
  decltype(&DrvStartBanding) startBanding_ = nullptr;
  decltype(&DrvNextBand) nextBand_ = nullptr;
  decltype(&DrvQueryPerBandInfo) queryBand_ = nullptr;
  decltype(&DrvEscape) escape_ = nullptr;
};

}  // namespace pipetest
