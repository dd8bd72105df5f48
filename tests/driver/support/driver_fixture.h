// The one fixture of the driver's tests: a test machine with the model's printer installed
// and RV442dr.dll loaded from the driver folder, driven the way GDI drives it, and what the
// port received read back through the printer stand-in.
#pragma once

#include <win/windows.h>
#include <win/winddi.h>
#include <winplat/gdi/engine_objects.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <rvjob/job_stream.h>
#include <rvjob/page_bitmap.h>

#include "devmode.h"
#include "enable/ddi_entries.h"
#include "enable/pdev.h"
#include "machine_fixture.h"

namespace drvtest {

using Bytes = std::vector<std::uint8_t>;

// The driver's defaults (A4 portrait, 600 dpi) with the resolution, orientation and paper set.
DRIVER_DEVMODE Devmode(short dpi = 600, short orientation = DMORIENT_PORTRAIT, short paper = DMPAPER_A4);

// The entries DrvEnableDriver and the library's exports give.
struct DriverEntries {
  decltype(&DrvEnableDriver) enableDriver = nullptr;
  decltype(&DrvQueryDriverInfo) queryDriverInfo = nullptr;
  decltype(&DrvEnablePDEV) enablePDEV = nullptr;
  decltype(&DrvCompletePDEV) completePDEV = nullptr;
  decltype(&DrvResetPDEV) resetPDEV = nullptr;
  decltype(&DrvDisablePDEV) disablePDEV = nullptr;
  decltype(&DrvEnableSurface) enableSurface = nullptr;
  decltype(&DrvDisableSurface) disableSurface = nullptr;
};

// One enabled device context: the PDEV, what GDI was told and the engine's device.
struct Device {
  DHPDEV dhpdev = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  PDEV* pdev() const { return reinterpret_cast<PDEV*>(dhpdev); }
};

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

// Pages printed with one device mode. A job of several parts is one document with ResetDC
// between them, each part's first page after the reset.
struct JobPart {
  DRIVER_DEVMODE dm;
  int pages;
};

struct PrintedJob {
  Bytes stream;
  rvjob::CheckResult check;
  PageTransform transform;
  PDEV settings{};  // the PDEV as it was at the job's end (pointers stale)
};

class DriverTest : public rvtest::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Physical memory of the machine (the band budget is a 32nd of it).
  void SetPhysicalMemory(uint64_t bytes);

  // DrvEnablePDEV and DrvCompletePDEV; false when the PDEV was refused.
  bool EnablePDEV(const DEVMODEW* dm, Device* device);
  // The whole sequence up to DrvEnableSurface.
  bool Enable(const DEVMODEW* dm, Device* device);
  void Disable(Device* device);

  // One job of pages drawn band by band; before(page) runs before each page's start.
  PrintedJob Print(const DRIVER_DEVMODE& dm, int pages, const PageFunction& draw = TestDrawing,
                   const std::function<void(SURFOBJ*, int page)>& before = {});
  // The same through GDI's ResetDC sequence between the parts: the new PDEV enabled, the job
  // handed over, the old one disabled, the new surface enabled and the document started on it.
  PrintedJob PrintWithResets(const std::vector<JobPart>& parts, const PageFunction& draw = TestDrawing,
                             const std::function<void(SURFOBJ*, int page)>& before = {});
  // That sequence for an enabled device with its surface locked in *pso; false when the new
  // device could not be had (then *pso is what is left locked, or none).
  bool ResetDevice(const DRIVER_DEVMODE& dm, Device* device, SURFOBJ** pso);
  // A device enabled and a spooler document started on its printer, for tests that call
  // the entries themselves; Close ends both and returns what the port received.
  SURFOBJ* Open(const DRIVER_DEVMODE& dm);
  Bytes Close();
  // Draws nothing: starts and sends one page band by band.
  void PrintBlankPage(SURFOBJ* pso);

  // The newest file the printer's port received (empty when there is none).
  static Bytes LastPortFile();
  // The stream passes the printer's checks; its summary.
  static rvjob::Job Checked(const Bytes& stream);
  // A page of the stream decoded (fails the test on a fault).
  static rvjob::PageBitmap Decoded(const Bytes& stream, const rvjob::Page& page);
  // Decoded page i of a printed job.
  static rvjob::PageBitmap Decode(const PrintedJob& job, size_t page);
  // Counts the pixels of the decoded raster that differ from the drawing after the
  // transformation; the first few are reported.
  static long Mismatches(const rvjob::PageBitmap& raster, const PageTransform& t, int page,
                         const PageFunction& draw = TestDrawing, int tile = 0);

  template <class F>
  F Entry(ULONG index) const {
    for (ULONG i = 0; i < ded_.c; ++i)
      if (ded_.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(ded_.pdrvfn[i].pfn));
    return nullptr;
  }

  HANDLE printer_ = nullptr;
  HMODULE library_ = nullptr;
  DRVENABLEDATA ded_{};
  DriverEntries drv_;
  // The document, page and band entries.
  decltype(&DrvStartDoc) startDoc_ = nullptr;
  decltype(&DrvEndDoc) endDoc_ = nullptr;
  decltype(&DrvStartPage) startPage_ = nullptr;
  decltype(&DrvSendPage) sendPage_ = nullptr;
  decltype(&DrvStartBanding) startBanding_ = nullptr;
  decltype(&DrvNextBand) nextBand_ = nullptr;
  decltype(&DrvQueryPerBandInfo) queryBand_ = nullptr;
  decltype(&DrvEscape) escape_ = nullptr;

  // The device Open enabled and its surface.
  Device device_;
  SURFOBJ* pso_ = nullptr;
};

}  // namespace drvtest
