/*
 * Loads the installed printer driver and plays GDI's part against its entry points. SetUp installs
 * the model printer, opens it and resolves every entry the tests call, and Enable and Disable
 * build and tear down a Device of PDEV, engine device and surface. PrintWithResets runs a whole
 * document, with devmode changes between parts, drawing each page through the band calls. It then
 * records the settings, the page transform and the checked port stream. Mismatches compares a
 * decoded page with the same drawing function under that transform.
 */
#include "driver_fixture.h"

#include <winplat/machine/machine.h>
#include <winplat/spooler/spooler_testing.h>

#include <fstream>
#include <iterator>

#include <model_printer.h>
#include <rvjob/page_decoder.h>

namespace drvtest {

namespace {

// GDI's side of a band: the band bitmap receives the page at the band's origin, 1 = white.
void DrawBand(PDEV* pdev, int page, POINTL origin, SIZEL size, long pageW, long pageH, const PageFunction& draw) {
  // Drawing is clipped both to the band GDI reports and to the PDEV's band buffer size.
  for (long by = 0; by < size.cy && by < static_cast<long>(pdev->bandH); ++by) {
    BYTE* row = pdev->BandBuffer + by * pdev->stripeBytes;
    const long y = origin.y + by;
    for (long bx = 0; bx < size.cx && bx < static_cast<long>(pdev->bandW); ++bx) {
      const long x = origin.x + bx;
      // Pixels beyond the page, or not drawn, keep the buffer's current value.
      if (x >= pageW || y >= pageH || !draw(page, x, y)) continue;
      row[bx / 8] &= static_cast<BYTE>(~(0x80 >> (bx % 8)));
    }
  }
}

}  // namespace

bool TestDrawing(int page, long x, long y) {
  // Blocks in every fourth run of 64 columns, on alternate runs of 32 rows; x 70, y 10 lies in one
  // and, off the diagonal, is black.
  const bool blocks = ((x >> 6) & 3) == 1 && ((y >> 5) & 1) == 0;
  // A diagonal of period 128 that moves 3 pixels per page, so pages differ; the XOR makes it white
  // where it crosses a block.
  const bool diagonal = ((x + 3 * page) & 127) == (y & 127);
  // A 40 by 200 corner that is black whatever the blocks and diagonal give.
  const bool mark = x < 40 && y < 200;
  return blocks != diagonal || mark;
}

DRIVER_DEVMODE Devmode(short dpi, short orientation, short paper) {
  DRIVER_DEVMODE dm;
  // The global metric flag is set before the defaults are taken.
  g_bMetric = TRUE;
  SetDefaultDevmode(&dm, u"RV4400");
  dm.dmPublic.dmPrintQuality = dpi;
  // Both resolutions get the same dpi.
  dm.dmPublic.dmYResolution = dpi;
  dm.dmPublic.dmOrientation = orientation;
  dm.dmPublic.dmPaperSize = paper;
  return dm;
}

void DriverTest::SetUp() {
  rvtest::MachineTest::SetUp();
  std::string error;
  ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"RV4400", u"LPT1:", &error)) << error;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer_, &all));
  library_ = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442dr.dll");
  ASSERT_TRUE(library_) << GetLastError();
  auto proc = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library_, name)); };
  drv_.enableDriver = reinterpret_cast<decltype(&DrvEnableDriver)>(proc("DrvEnableDriver"));
  drv_.queryDriverInfo = reinterpret_cast<decltype(&DrvQueryDriverInfo)>(proc("DrvQueryDriverInfo"));
  ASSERT_TRUE(drv_.enableDriver && drv_.queryDriverInfo);
  // The entries read below by index come from the table this call fills into ded_, so it has to
  // run first.
  ASSERT_TRUE(drv_.enableDriver(ENGINE_VERSION, sizeof(ded_), &ded_));
  drv_.enablePDEV = Entry<decltype(&DrvEnablePDEV)>(INDEX_DrvEnablePDEV);
  drv_.completePDEV = Entry<decltype(&DrvCompletePDEV)>(INDEX_DrvCompletePDEV);
  drv_.resetPDEV = Entry<decltype(&DrvResetPDEV)>(INDEX_DrvResetPDEV);
  drv_.disablePDEV = Entry<decltype(&DrvDisablePDEV)>(INDEX_DrvDisablePDEV);
  drv_.enableSurface = Entry<decltype(&DrvEnableSurface)>(INDEX_DrvEnableSurface);
  drv_.disableSurface = Entry<decltype(&DrvDisableSurface)>(INDEX_DrvDisableSurface);
  ASSERT_TRUE(drv_.enablePDEV && drv_.completePDEV && drv_.resetPDEV && drv_.disablePDEV && drv_.enableSurface &&
              drv_.disableSurface);
  startDoc_ = Entry<decltype(startDoc_)>(INDEX_DrvStartDoc);
  endDoc_ = Entry<decltype(endDoc_)>(INDEX_DrvEndDoc);
  startPage_ = Entry<decltype(startPage_)>(INDEX_DrvStartPage);
  sendPage_ = Entry<decltype(sendPage_)>(INDEX_DrvSendPage);
  startBanding_ = Entry<decltype(startBanding_)>(INDEX_DrvStartBanding);
  nextBand_ = Entry<decltype(nextBand_)>(INDEX_DrvNextBand);
  queryBand_ = Entry<decltype(queryBand_)>(INDEX_DrvQueryPerBandInfo);
  escape_ = Entry<decltype(escape_)>(INDEX_DrvEscape);
  ASSERT_TRUE(startDoc_ && endDoc_ && startPage_ && sendPage_ && startBanding_ && nextBand_ && queryBand_ && escape_);
}

void DriverTest::TearDown() {
  // Each release is guarded, since a failed SetUp may have stopped before acquiring it.
  if (library_) FreeLibrary(library_);
  if (printer_) ClosePrinter(printer_);
  rvtest::MachineTest::TearDown();
}

void DriverTest::SetPhysicalMemory(uint64_t bytes) {
  winplat::MachineConfig config = winplat::Machine();
  config.physicalMemory = bytes;
  std::string error;
  ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
  // Written to the machine ini and reloaded, so later calls see the new memory size.
  winplat::ReloadMachine();
}

bool DriverTest::EnablePDEV(const DEVMODEW* dm, Device* device) {
  device->dhpdev = drv_.enablePDEV(const_cast<DEVMODEW*>(dm), nullptr, 0, nullptr, sizeof(device->gdi),
                                   reinterpret_cast<ULONG*>(&device->gdi), sizeof(device->dev), &device->dev, nullptr,
                                   const_cast<LPWSTR>(u"RV4400"), printer_);
  // Without a PDEV there is no engine device and completePDEV is not called.
  if (!device->dhpdev) return false;
  device->hdev = winplat::engine::CreateDevice(&ded_, device->dhpdev, &device->gdi, &device->dev);
  drv_.completePDEV(device->dhpdev, device->hdev);
  return true;
}

bool DriverTest::Enable(const DEVMODEW* dm, Device* device) {
  if (!EnablePDEV(dm, device)) return false;
  device->surface = drv_.enableSurface(device->dhpdev);
  return device->surface != nullptr;
}

void DriverTest::Disable(Device* device) {
  // The surface is disabled before the PDEV; clearing the Device afterwards makes a second Disable
  // do nothing.
  if (device->dhpdev) {
    drv_.disableSurface(device->dhpdev);
    drv_.disablePDEV(device->dhpdev);
  }
  if (device->hdev) winplat::engine::DeleteDevice(device->hdev);
  *device = Device();
}

PrintedJob DriverTest::Print(const DRIVER_DEVMODE& dm, int pages, const PageFunction& draw,
                               const std::function<void(SURFOBJ*, int)>& before) {
  return PrintWithResets({{dm, pages}}, draw, before);
}

bool DriverTest::ResetDevice(const DRIVER_DEVMODE& dm, Device* device, SURFOBJ** pso) {
  Device fresh;
  // The new PDEV is enabled while the old one is still alive, since resetPDEV takes both.
  EXPECT_TRUE(EnablePDEV(&dm.dmPublic, &fresh));
  if (!fresh.dhpdev) return false;
  EXPECT_TRUE(drv_.resetPDEV(device->dhpdev, fresh.dhpdev));
  // The surface is unlocked and pso cleared before Disable, so a caller that later unlocks pso on
  // failure does not unlock it twice.
  EngUnlockSurface(*pso);
  *pso = nullptr;
  Disable(device);
  *device = fresh;
  device->surface = drv_.enableSurface(device->dhpdev);
  EXPECT_TRUE(device->surface);
  if (!device->surface) return false;
  *pso = EngLockSurface(device->surface);
  // The document is started again on the new surface before any page of this part.
  EXPECT_TRUE(startDoc_(*pso, const_cast<LPWSTR>(u"pipeline"), 1));
  return true;
}

PrintedJob DriverTest::PrintWithResets(const std::vector<JobPart>& parts, const PageFunction& draw,
                                       const std::function<void(SURFOBJ*, int)>& before) {
  PrintedJob job;
  Device device;
  // An empty part list returns an empty job without starting a document.
  if (parts.empty()) return job;
  EXPECT_TRUE(Enable(&parts[0].dm.dmPublic, &device));
  if (!device.surface) return job;
  SURFOBJ* pso = EngLockSurface(device.surface);

  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"pipeline"), nullptr, nullptr};
  EXPECT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_TRUE(startDoc_(pso, const_cast<LPWSTR>(u"pipeline"), 1));
  int page = 0;
  for (size_t part = 0; part < parts.size(); ++part) {
    // Each later part resets the device mid document; on failure the document is ended and the job
    // comes back with no stream.
    if (part != 0 && !ResetDevice(parts[part].dm, &device, &pso)) {
      if (pso) EngUnlockSurface(pso);
      Disable(&device);
      EndDocPrinter(printer_);
      return job;
    }
    PDEV* pdev = device.pdev();
    const long pageW = static_cast<long>(pdev->HorzRes), pageH = static_cast<long>(pdev->VertRes);
    // page runs on across parts, so the numbers given to draw and before count through the whole
    // document.
    for (const int end = page + parts[part].pages; page < end; ++page) {
      if (before) before(pso, page);
      EXPECT_TRUE(startPage_(pso));
      // Without banding, the whole band buffer is drawn at origin 0, 0 and sent in one call.
      if (pdev->noBanding) {
        DrawBand(pdev, page, {0, 0}, {static_cast<LONG>(pdev->bandW), static_cast<LONG>(pdev->bandH)}, pageW, pageH,
                 draw);
        EXPECT_TRUE(sendPage_(pso));
        continue;
      }
      POINTL origin;
      EXPECT_TRUE(startBanding_(pso, &origin));
      // The loop ends when nextBand sets x to -1; the 100000 cap stops a driver that never does.
      for (int bands = 0; origin.x != -1 && bands < 100000; ++bands) {
        PERBANDINFO info{};
        EXPECT_TRUE(queryBand_(pso, &info));
        DrawBand(pdev, page, origin, info.szlBand, pageW, pageH, draw);
        EXPECT_TRUE(nextBand_(pso, &origin));
      }
    }
  }
  PDEV* pdev = device.pdev();
  EXPECT_TRUE(endDoc_(pso, 0));
  EXPECT_TRUE(EndDocPrinter(printer_));

  // The settings are copied before Disable frees the PDEV.
  job.settings = *pdev;
  // Enlarged and poster jobs are compared at the output size, others at the physical size.
  const bool whole = (pdev->JobFlags & JOB_ENLARGED) || pdev->PosterTiles > 1;
  job.transform.width = whole ? pdev->PageGeometry.outXPhys : pdev->PageGeometry.xPhys;
  job.transform.height = whole ? pdev->PageGeometry.outYPhys : pdev->PageGeometry.yPhys;
  job.transform.tileWidth = pdev->PosterTiles > 1 ? job.transform.width : 0;
  job.transform.tileHeight = pdev->PosterTiles > 1 ? job.transform.height : 0;
  job.transform.vertical = (pdev->PageMode & PAGEMODE_VERT_BANDS) != 0;
  job.transform.rotate180 = pdev->Rotate180 != 0;
  job.transform.mirror = pdev->Mirror != 0;
  job.transform.invert = pdev->Invert != 0;
  // 1200 dpi pages carry 4 padding rows below the page.
  job.transform.paddingRows = pdev->ResolutionId == RESOLUTION_1200 ? 4 : 0;
  EngUnlockSurface(pso);
  Disable(&device);

  job.stream = LastPortFile();
  EXPECT_FALSE(job.stream.empty());
  job.check = rvjob::CheckJob(job.stream);
  // The streamed message, which reads fault, is only evaluated when the expectation fails, that is
  // when fault is set.
  EXPECT_FALSE(job.check.fault) << job.check.fault->message;
  return job;
}

SURFOBJ* DriverTest::Open(const DRIVER_DEVMODE& dm) {
  EXPECT_TRUE(Enable(&dm.dmPublic, &device_));
  if (!device_.surface) return nullptr;
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"controls"), nullptr, nullptr};
  EXPECT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  return pso_ = EngLockSurface(device_.surface);
}

Bytes DriverTest::Close() {
  if (pso_) EngUnlockSurface(pso_);
  pso_ = nullptr;
  Disable(&device_);
  EXPECT_TRUE(EndDocPrinter(printer_));
  return LastPortFile();
}

void DriverTest::PrintBlankPage(SURFOBJ* pso) {
  EXPECT_TRUE(startPage_(pso));
  PDEV* pdev = reinterpret_cast<PDEV*>(pso->dhpdev);
  if (pdev->noBanding) {
    EXPECT_TRUE(sendPage_(pso));
    return;
  }
  POINTL origin;
  EXPECT_TRUE(startBanding_(pso, &origin));
  // The bands are only walked, and nothing is drawn into them.
  for (int bands = 0; origin.x != -1 && bands < 100000; ++bands) EXPECT_TRUE(nextBand_(pso, &origin));
}

Bytes DriverTest::LastPortFile() {
  auto files = winplat::spooler::PortOutput(u"LPT1:");
  if (files.empty()) return {};
  // Reads the last file listed for the port, whichever job wrote it.
  std::ifstream in(files.back(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

rvjob::Job DriverTest::Checked(const Bytes& stream) {
  rvjob::CheckResult result = rvjob::CheckJob(stream);
  EXPECT_FALSE(result.fault) << "offset " << result.fault->offset << ": " << result.fault->message;
  return result.job;
}

rvjob::PageBitmap DriverTest::Decoded(const Bytes& stream, const rvjob::Page& page) {
  rvjob::PageBitmap bitmap;
  auto fault = rvjob::DecodePage(stream, page, bitmap);
  EXPECT_FALSE(fault) << "offset " << fault->offset << ": " << fault->message;
  return bitmap;
}

rvjob::PageBitmap DriverTest::Decode(const PrintedJob& job, size_t page) {
  EXPECT_LT(page, job.check.job.pages.size());
  if (page >= job.check.job.pages.size()) return {};
  return Decoded(job.stream, job.check.job.pages[page]);
}

long DriverTest::Mismatches(const rvjob::PageBitmap& raster, const PageTransform& t, int page,
                              const PageFunction& draw, int tile) {
  const long W = t.width, H = t.height;
  // Tiles run two across: tile 3 starts at tileWidth, tileHeight.
  const long ox = (tile % 2) * t.tileWidth, oy = (tile / 2) * t.tileHeight;
  // With vertical bands raster rows follow page columns; padding rows come at the end.
  const long lines = (t.vertical ? W : H) + t.paddingRows;
  EXPECT_EQ(static_cast<long>(raster.height), lines);
  EXPECT_GE(static_cast<long>(raster.width), t.vertical ? H : W);
  long wrong = 0;
  for (long j = 0; j < static_cast<long>(raster.height); ++j) {
    const uint8_t* row = raster.Row(static_cast<uint32_t>(j));
    for (long k = 0; k < static_cast<long>(raster.width); ++k) {
      bool expected;
      // With vertical bands raster row j is page column j and raster column k is page row H - 1 -
      // k; with H 100, k 0 is row 99.
      long x = t.vertical ? j : k, y = t.vertical ? H - 1 - k : j;
      // Padding rows must be all zero.
      if (j >= lines - t.paddingRows) {
        expected = false;
      } else if (x >= W || y < 0 || y >= H) {
        expected = t.invert;  // beyond the page: white as drawn
      } else {
        // Mirror and then rotate180: with both set, x ends where it started and only y is flipped.
        if (t.mirror) x = W - 1 - x;
        if (t.rotate180) {
          x = W - 1 - x;
          y = H - 1 - y;
        }
        expected = draw(page, x + ox, y + oy) != t.invert;
      }
      // Bits are read most significant first, 1 = black.
      const bool actual = (row[k / 8] >> (7 - k % 8)) & 1;
      // Every mismatch counts, but only the first five are reported.
      if (actual != expected && ++wrong <= 5)
        ADD_FAILURE() << "raster pixel (" << k << ", " << j << ") is " << actual << " for page pixel (" << x << ", "
                      << y << ")";
    }
  }
  return wrong;
}

}  // namespace drvtest
