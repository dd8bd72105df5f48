// Refused device modes, memory shortage, ResetDC between pages and what a PDEV leaves behind.
#include <winplat/gdi/engine_objects.h>
#include <winplat/process/memory_testing.h>

#include <cstring>

#include "driver_fixture.h"

namespace {

using drvtest::Device;
using drvtest::Devmode;
using drvtest::DriverTest;
using winplat::memtest::Allocator;

class PdevLifecycleTest : public DriverTest {
 protected:
  // Injected failures are cleared before the base teardown, so one left armed by an assertion that
  // ended the test early cannot reach the base fixture's cleanup or the next test.
  void TearDown() override {
    winplat::memtest::ClearFailures();
    DriverTest::TearDown();
  }
  // Counts live blocks of both allocators together: the PDEV and band buffers come from the Local
  // one and job buffers from the Global one, so a leak in either shows as a difference from a
  // snapshot.
  static size_t Live() {
    return winplat::memtest::LiveBlocks(Allocator::Local) + winplat::memtest::LiveBlocks(Allocator::Global);
  }
};

// Each case must make enablePDEV return null with ERROR_INVALID_PARAMETER and leave the live block
// count where it was.
TEST_F(PdevLifecycleTest, BadDeviceModesAndBuffersAreRefused) {
  DRIVER_DEVMODE good = Devmode();
  DRIVER_DEVMODE tooSmall = good;
  tooSmall.dmPublic.dmSize = 100;
  DRIVER_DEVMODE zero = {};
  GDIINFO gdi;
  DEVINFO dev;
  struct Case {
    const char* what;
    DEVMODEW* dm;
    ULONG gdiSize;
    GDIINFO* gdiOut;
    ULONG devSize;
    DEVINFO* devOut;
  } cases[] = {
      {"public part too small", &tooSmall.dmPublic, sizeof(gdi), &gdi, sizeof(dev), &dev},
      {"all zeros", &zero.dmPublic, sizeof(gdi), &gdi, sizeof(dev), &dev},
      {"GDIINFO size without a buffer", &good.dmPublic, sizeof(gdi), nullptr, sizeof(dev), &dev},
      {"DEVINFO size without a buffer", &good.dmPublic, sizeof(gdi), &gdi, sizeof(dev), nullptr},
  };
  // Taken before the loop: a refused call must free whatever it allocated before refusing.
  const size_t live = Live();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    // Arguments follow DrvEnablePDEV's order; no pattern array and no hdev are passed, and only
    // the device mode or one size and buffer pair varies between cases.
    EXPECT_FALSE(drv_.enablePDEV(c.dm, nullptr, 0, nullptr, c.gdiSize, reinterpret_cast<ULONG*>(c.gdiOut), c.devSize,
                                 c.devOut, nullptr, const_cast<LPWSTR>(u"RV4400"), printer_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Live(), live);
  }
}

// With a null device mode the printer's defaults apply; 4704 is the A4 width at 600 dpi.
TEST_F(PdevLifecycleTest, NoDeviceModeMeansThePrintersDefaults) {
  Device d;
  ASSERT_TRUE(Enable(nullptr, &d));
  EXPECT_EQ(d.pdev()->DevMode.dmPublic.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(d.gdi.ulHorzRes, 4704u);
  Disable(&d);
}

TEST_F(PdevLifecycleTest, ShortGdiBuffersGetOnlyTheirSize) {
  DRIVER_DEVMODE dm = Devmode();
  struct {
    GDIINFO gdi;
    BYTE guard[16];
  } caps;
  struct {
    DEVINFO dev;
    BYTE guard[16];
  } info;
  // Filling with 0xA5 marks every byte the driver leaves alone, so a field still reading
  // 0xA5A5A5A5 lies past the size passed in.
  memset(&caps, 0xA5, sizeof(caps));
  memset(&info, 0xA5, sizeof(info));
  HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
  // A cjCaps of 8 covers only ulVersion and ulTechnology, and a cjDevInfo of 4 only
  // flGraphicsCaps.
  DHPDEV pdev = drv_.enablePDEV(&dm.dmPublic, nullptr, 3, patterns, 8, reinterpret_cast<ULONG*>(&caps), 4, &info.dev,
                                nullptr, const_cast<LPWSTR>(u"RV4400"), printer_);
  ASSERT_TRUE(pdev);
  EXPECT_EQ(caps.gdi.ulVersion, 0x500u);
  EXPECT_EQ(caps.gdi.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
  EXPECT_EQ(caps.gdi.ulHorzSize, 0xA5A5A5A5u);
  EXPECT_EQ(info.dev.flGraphicsCaps, 0x70008430u);
  EXPECT_EQ(info.dev.lfDefaultFont.lfHeight, static_cast<LONG>(0xA5A5A5A5));
  // The driver clears each of the three pattern handles it is offered.
  for (HSURF p : patterns) EXPECT_EQ(p, nullptr);
  drv_.disablePDEV(pdev);
}

TEST_F(PdevLifecycleTest, NoMemoryFailsCleanly) {
  DRIVER_DEVMODE dm = Devmode();
  const size_t live = Live();
  // The PDEV itself, then the merge's working copy.
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    winplat::memtest::FailNthAllocation(Allocator::Local, nth);
    Device d;
    SetLastError(0);
    EXPECT_FALSE(EnablePDEV(&dm.dmPublic, &d));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // Cleared before counting and before the next pass, which must fail only at its own
    // allocation.
    winplat::memtest::ClearFailures();
    EXPECT_EQ(Live(), live);
  }
}

TEST_F(PdevLifecycleTest, ShortOfBandMemoryTheBandShrinks) {
  SetPhysicalMemory(256ull << 20);  // 8 MiB budget
  DRIVER_DEVMODE dm = Devmode();
  dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;  // A4 landscape at 1200 dpi: horizontal bands
  dm.dmPublic.dmPrintQuality = 1200;
  Device full, halved;
  ASSERT_TRUE(Enable(&dm.dmPublic, &full));
  ASSERT_TRUE(EnablePDEV(&dm.dmPublic, &halved));
  // Only the first band buffer fails; enableSurface then succeeds with a band half as high and
  // just as wide.
  winplat::memtest::FailNthAllocation(Allocator::Local, 1);  // the first band buffer
  halved.surface = drv_.enableSurface(halved.dhpdev);
  winplat::memtest::ClearFailures();
  ASSERT_TRUE(halved.surface);
  // A height that is a multiple of 16 halves exactly, so the comparison below has no rounding.
  EXPECT_EQ(full.pdev()->bandH % 16, 0u);
  EXPECT_EQ(halved.pdev()->bandH, full.pdev()->bandH / 2);
  EXPECT_EQ(halved.pdev()->bandW, full.pdev()->bandW);
  // The retry must not apply the page turn a second time, which would change xPhys.
  EXPECT_EQ(halved.pdev()->PageGeometry.xPhys, full.pdev()->PageGeometry.xPhys);  // turned once, not twice
  Disable(&full);
  Disable(&halved);

  // No band memory at all: nothing is enabled and nothing stays allocated.
  Device none;
  // The snapshot follows EnablePDEV, so only what enableSurface allocates is counted.
  ASSERT_TRUE(EnablePDEV(&dm.dmPublic, &none));
  const size_t live = Live();
  // With every Local allocation failing, no smaller band can be had either, and enableSurface must
  // return null with ERROR_NOT_ENOUGH_MEMORY.
  winplat::memtest::FailAllAllocations(Allocator::Local, true);
  SetLastError(0);
  EXPECT_FALSE(drv_.enableSurface(none.dhpdev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  winplat::memtest::ClearFailures();
  EXPECT_EQ(Live(), live);
  // Null fields let the retry below start from nothing and leave Disable nothing stale to free.
  EXPECT_FALSE(none.pdev()->BandBuffer || none.pdev()->DeviceSurface || none.pdev()->BandBitmap);
  // The surface can still be had once memory is back.
  none.surface = drv_.enableSurface(none.dhpdev);
  EXPECT_TRUE(none.surface);
  Disable(&none);
}

// A cleared TailMagic must make enableSurface refuse with ERROR_INVALID_PARAMETER; the null-handle
// calls that follow must return without touching memory, and resetPDEV must refuse the damaged
// record.
TEST_F(PdevLifecycleTest, SurfaceEntriesRefuseADamagedPdev) {
  Device d;
  DRIVER_DEVMODE dm = Devmode();
  ASSERT_TRUE(EnablePDEV(&dm.dmPublic, &d));
  d.pdev()->TailMagic = 0;
  SetLastError(0);
  EXPECT_FALSE(drv_.enableSurface(d.dhpdev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(drv_.enableSurface(nullptr));
  drv_.disableSurface(nullptr);
  drv_.completePDEV(nullptr, d.hdev);
  EXPECT_FALSE(drv_.resetPDEV(d.dhpdev, d.dhpdev));
  // Restored so that Disable accepts and frees the record.
  d.pdev()->TailMagic = PDEV_TAIL_MAGIC;
  Disable(&d);
}

TEST_F(PdevLifecycleTest, WatermarkOrOverlayGetsItsOwnBandSurface) {
  struct Case {
    const char* what;
    DWORD kind;
    const char16_t* name;
    bool surface;
  } cases[] = {
      {"text watermark", 0, u"Draft", true},
      {"no watermark", 0, u"", false},
      {"overlay", 1, u"C:\\forms\\logo.bmp", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DRIVER_DEVMODE dm = Devmode();
    dm.dmPrivate.BackgroundKind = c.kind;
    // The overlay path is copied with room for MAX_PATH characters, the watermark name with room
    // for 32.
    CopyStringZeroFill(c.kind ? dm.dmPrivate.OverlayPath : dm.dmPrivate.Watermark.WatermarkName, c.name,
                       c.kind ? MAX_PATH : 32);
    Device d;
    ASSERT_TRUE(Enable(&dm.dmPublic, &d));
    const PDEV& p = *d.pdev();
    EXPECT_EQ(p.WatermarkSurfObj != nullptr, c.surface);
    // The text watermark flag is set only for kind 0 with a non-empty name; an empty name gets
    // neither the flag nor a surface.
    EXPECT_EQ((p.JobFlags & JOB_TEXT_WATERMARK) != 0, c.kind == 0 && c.name[0]);
    if (c.surface) {
      // The watermark surface has the band's width, height and stride.
      EXPECT_EQ(p.WatermarkSurfObj->sizlBitmap.cx, static_cast<LONG>(p.bandW));
      EXPECT_EQ(p.WatermarkSurfObj->sizlBitmap.cy, static_cast<LONG>(p.bandH));
      EXPECT_EQ(p.WatermarkSurfObj->lDelta, static_cast<LONG>(p.stripeBytes));
    }
    // Only an overlay sets OverlayScale, to 100.
    EXPECT_EQ(p.OverlayScale, c.kind ? 100u : 0u);
    Disable(&d);
  }
}

// disablePDEV alone must release the palette, the surface and the Global blocks an aborted job
// leaves, bringing Live back to the snapshot.
TEST_F(PdevLifecycleTest, DisablingReleasesWhatThePdevHolds) {
  DRIVER_DEVMODE dm = Devmode();
  const size_t live = Live();
  Device d;
  ASSERT_TRUE(Enable(&dm.dmPublic, &d));
  HPALETTE palette = d.pdev()->Palette;
  ASSERT_TRUE(winplat::engine::FindPalette(palette));
  HSURF surface = d.surface;
  // What an aborted job leaves: a clip cache and the job's buffers.
  d.pdev()->ClipCache = static_cast<_CLIP_RECT_LIST*>(GlobalAlloc(GMEM_FIXED, 40));
  d.pdev()->JobBuffer = GlobalAlloc(GMEM_MOVEABLE, 64);
  d.pdev()->NupStripBuffer = GlobalAlloc(GMEM_MOVEABLE, 64);
  drv_.disablePDEV(d.dhpdev);  // without DrvDisableSurface
  // Cleared so that Disable below does not disable the same PDEV a second time.
  d.dhpdev = nullptr;
  EXPECT_FALSE(winplat::engine::FindPalette(palette));
  EXPECT_FALSE(winplat::engine::FindSurface(surface));
  EXPECT_EQ(Live(), live);
  Disable(&d);
}

// StartJob fills every per-job field a reset can hand over: flags, spool and N-up files with their
// names, buffers, strip progress and page counters.
class ResetPdevTest : public PdevLifecycleTest {
 protected:
  // A job under way in the old PDEV: document started, a half-filled 4-up sheet.
  void StartJob(PDEV* p) {
    p->JobFlags |= JOB_DOC_STARTED | JOB_HEADER_SENT | JOB_NUP_STRIP_SET;
    p->JobBuffer = GlobalAlloc(GMEM_MOVEABLE, 64);
    p->SpoolFile = reinterpret_cast<HANDLE>(0x1234);
    lstrcpyA(p->SpoolFileName, "C:\\TEMP\\qm1.tmp");
    p->NupFile = 7;
    lstrcpyA(p->NupFileName, "C:\\TEMP\\qm2.tmp");
    p->NupStripBuffer = GlobalAlloc(GMEM_MOVEABLE, 64);
    p->NupRowBytes = 1184;
    p->NupLinesDone = 99;
    p->NupSlots[1].Lines = 3376;
    p->PageCount = 3;
    p->PageNumber = 1;
  }
  DRIVER_DEVMODE FourUp(short paper) {
    DRIVER_DEVMODE dm = Devmode();
    dm.dmPublic.dmPaperSize = paper;
    dm.dmPrivate.PagesPerSheet = 4;
    return dm;
  }
};

// With an unchanged layout every job field moves to the new PDEV, and the old one is emptied so
// that disabling it frees nothing the new one owns.
TEST_F(ResetPdevTest, SameLayoutKeepsTheHalfFilledSheet) {
  DRIVER_DEVMODE dm = FourUp(DMPAPER_A4);
  Device old, now;
  ASSERT_TRUE(Enable(&dm.dmPublic, &old));
  ASSERT_TRUE(Enable(&dm.dmPublic, &now));
  StartJob(old.pdev());
  HGLOBAL job = old.pdev()->JobBuffer, strip = old.pdev()->NupStripBuffer;
  ASSERT_TRUE(drv_.resetPDEV(old.dhpdev, now.dhpdev));
  const PDEV& n = *now.pdev();
  EXPECT_TRUE(n.JobFlags & JOB_DOC_STARTED);
  EXPECT_TRUE(n.JobFlags & JOB_HEADER_SENT);
  EXPECT_TRUE(n.JobFlags & JOB_NUP_STRIP_SET);
  EXPECT_EQ(n.JobBuffer, job);
  EXPECT_EQ(n.SpoolFile, reinterpret_cast<HANDLE>(0x1234));
  EXPECT_STREQ(n.SpoolFileName, "C:\\TEMP\\qm1.tmp");
  // The N-up file goes with its name, so it can still be deleted at the job's end.
  EXPECT_EQ(n.NupFile, 7);
  EXPECT_STREQ(n.NupFileName, "C:\\TEMP\\qm2.tmp");
  EXPECT_EQ(n.NupStripBuffer, strip);
  EXPECT_EQ(n.NupRowBytes, 1184u);
  EXPECT_EQ(n.NupLinesDone, 99u);
  EXPECT_EQ(n.NupSlots[1].Lines, 3376u);
  EXPECT_EQ(n.PageCount, 3u);
  EXPECT_EQ(n.PageNumber, 1u);
  // The old record keeps nothing it would free twice.
  const PDEV& o = *old.pdev();
  EXPECT_FALSE(o.JobBuffer || o.NupStripBuffer || o.SpoolFile || o.NupFile);
  EXPECT_EQ(o.NupFileName[0], 0);
  EXPECT_EQ(o.SpoolFileName[0], 0);
  Disable(&old);
  // GlobalSize stays nonzero because the block was not freed with the old PDEV.
  EXPECT_NE(GlobalSize(job), 0u);  // still the new PDEV's
  Disable(&now);
}

// PageCount 3 on the half-filled 4-up sheet reads 4 after a switch to 4-up A3 and 9 after a switch
// to 9-up A4; the job buffer and spool file still move over, but the N-up file and strip buffer do
// not.
TEST_F(ResetPdevTest, ChangedLayoutEndsTheSheetBeforeHandingOver) {
  struct Case {
    const char* what;
    short paper;
    DWORD pages, booklet;
    DWORD pageCount;
  } cases[] = {
      {"another paper", DMPAPER_A3, 4, 0, 4},
      {"another pages per sheet", DMPAPER_A4, 9, 0, 9},  // the next page opens a 9-up sheet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DRIVER_DEVMODE first = FourUp(DMPAPER_A4);
    DRIVER_DEVMODE second = FourUp(c.paper);
    second.dmPrivate.PagesPerSheet = c.pages;
    Device old, now;
    ASSERT_TRUE(Enable(&first.dmPublic, &old));
    ASSERT_TRUE(Enable(&second.dmPublic, &now));
    StartJob(old.pdev());
    HGLOBAL job = old.pdev()->JobBuffer;
    ASSERT_TRUE(drv_.resetPDEV(old.dhpdev, now.dhpdev));
    const PDEV& n = *now.pdev();
    EXPECT_EQ(n.PageCount, c.pageCount);  // the old sheet was completed, the new one starts empty
    EXPECT_EQ(n.JobBuffer, job);
    EXPECT_EQ(n.NupFile, 0);  // a new sheet starts in a file of its own
    EXPECT_EQ(n.NupStripBuffer, nullptr);
    EXPECT_STREQ(n.SpoolFileName, "C:\\TEMP\\qm1.tmp");
    old.pdev()->NupFile = 0;  // the stand-in handle is not a file to close
    Disable(&old);
    Disable(&now);
  }
}

// Without JOB_DOC_STARTED in the old PDEV, its PageCount of 2 is not carried and the new PDEV
// stays outside a document.
TEST_F(ResetPdevTest, BeforeTheDocumentNothingIsCarried) {
  DRIVER_DEVMODE dm = FourUp(DMPAPER_A4);
  Device old, now;
  ASSERT_TRUE(Enable(&dm.dmPublic, &old));
  ASSERT_TRUE(Enable(&dm.dmPublic, &now));
  old.pdev()->PageCount = 2;
  ASSERT_TRUE(drv_.resetPDEV(old.dhpdev, now.dhpdev));
  EXPECT_EQ(now.pdev()->PageCount, 0u);
  EXPECT_FALSE(now.pdev()->JobFlags & JOB_DOC_STARTED);
  Disable(&old);
  Disable(&now);
}

}  // namespace
