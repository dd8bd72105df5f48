// A PDEV with a real band (and watermark) surface on an engine device that knows the
// driver's brush entries, without enabling the whole driver.
#pragma once

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winplat/gdi/engine_objects.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "enable/ddi_entries.h"
#include "render/engine_calls.h"
#include "enable/pdev.h"

namespace hookstest {

using winplat::engine::BrushKind;
using winplat::engine::BrushSpec;

// An engine bitmap, locked for the test's lifetime, optionally associated with a device.
class Surface {
 public:
  // With no bits pointer the engine allocates the pixels, and BMF_TOPDOWN puts row 0 at the top of
  // the memory, which Row relies on. A failed create or association is only an EXPECT failure: the
  // constructor carries on, and the accessors later dereference whatever was returned.
  Surface(ULONG format, LONG w, LONG h, HDEV hdev = nullptr) {
    hbm_ = EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr);
    EXPECT_NE(hbm_, nullptr);
    if (hdev) {
      EXPECT_TRUE(EngAssociateSurface(hsurf(), hdev, 0));
    }
    // The surface stays locked until destruction, so so_ and every accessor that reads through it
    // (w, h, Row, Bit, Fill, Pixels) need no lock of their own.
    so_ = EngLockSurface(hsurf());
  }
  // Unlocks before deleting, the reverse of construction; each step is skipped when its object was
  // never obtained.
  ~Surface() {
    if (so_) EngUnlockSurface(so_);
    if (hbm_) EngDeleteSurface(hsurf());
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  SURFOBJ* so() const { return so_; }
  HSURF hsurf() const { return reinterpret_cast<HSURF>(hbm_); }
  LONG w() const { return so_->sizlBitmap.cx; }
  LONG h() const { return so_->sizlBitmap.cy; }
  // y is widened to ptrdiff_t before it is multiplied by lDelta, so the byte offset is computed at
  // pointer width rather than as a LONG product.
  uint8_t* Row(LONG y) const { return static_cast<uint8_t*>(so_->pvScan0) + static_cast<ptrdiff_t>(y) * so_->lDelta; }
  // For one-bit surfaces only, and the most significant bit is the leftmost pixel: x = 10 reads
  // byte 1 and shifts right by 7 - 2 = 5.
  int Bit(LONG x, LONG y) const { return (Row(y)[x / 8] >> (7 - x % 8)) & 1; }
  void SetBit(LONG x, LONG y, int v) {
    // The mask uses the same bit order as Bit: x = 10 gives 0x80 >> 2 = 0x20 in byte 1. Only that
    // bit changes.
    uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
    Row(y)[x / 8] = static_cast<uint8_t>(v ? Row(y)[x / 8] | m : Row(y)[x / 8] & ~m);
  }
  void Fill(uint8_t byte) {
    // Writes |lDelta| bytes per row, so the row padding takes the byte too, not just the visible
    // pixels.
    for (LONG y = 0; y < h(); ++y) std::memset(Row(y), byte, static_cast<size_t>(std::abs(so_->lDelta)));
  }
  // The visible pixels only (row padding excluded), for comparisons.
  std::vector<uint8_t> Pixels() const {
    std::vector<uint8_t> v;
    // Only 1 and 24 bits per pixel are told apart; every other format is counted as 8.
    const int bpp = so_->iBitmapFormat == BMF_1BPP ? 1 : so_->iBitmapFormat == BMF_24BPP ? 24 : 8;
    for (LONG y = 0; y < h(); ++y) {
      const uint8_t* r = Row(y);
      const size_t full = static_cast<size_t>(w()) * bpp / 8;
      v.insert(v.end(), r, r + full);
      // A partial last byte keeps only its visible high bits: 13 one-bit pixels give full = 1 and
      // 13 % 8 = 5, and 0xFF00 >> 5 = 0x7F8, whose low byte 0xF8 keeps the top five bits.
      if ((w() * bpp) % 8) v.push_back(static_cast<uint8_t>(r[full] & (0xFF00 >> ((w() * bpp) % 8))));
    }
    return v;
  }

 private:
  HBITMAP hbm_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// The driver entries the engine calls back while it builds brushes.
inline const DRVFN kBrushEntries[] = {
    {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(DrvRealizeBrush))},
    {INDEX_DrvDitherColor, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(DrvDitherColor))},
};

// cell sets both the PDEV's DitherCellX/Y and the DEVINFO dither size, so the driver and the
// engine use one cell.
struct PdevOptions {
  DWORD resolutionId = RESOLUTION_600;
  LONG bandW = 256;
  LONG bandH = 64;
  bool watermark = false;
  ULONG cell = 16;
};

// The device, the PDEV with its band, and the device surface GDI hands the hooks.
class HookDevice {
 public:
  explicit HookDevice(const PdevOptions& o = PdevOptions{}) {
    // calloc zeroes every field not set below. In particular ClipCache starts null, which the
    // destructor's free test relies on.
    pdev_ = static_cast<PDEV*>(calloc(1, sizeof(PDEV)));
    pdev_->HeadMagic = PDEV_HEAD_MAGIC;
    pdev_->TailMagic = PDEV_TAIL_MAGIC;
    pdev_->RecordSize = sizeof(PDEV);
    pdev_->ResolutionId = o.resolutionId;
    pdev_->DitherCellX = pdev_->DitherCellY = o.cell;
    pdev_->PageMode = PAGEMODE_1BPP | PAGEMODE_PORTRAIT | PAGEMODE_HORZ_BANDS;

    // The device is given only the two brush entries, so these are the driver functions the engine
    // can call back while it builds brushes.
    DRVENABLEDATA ded{DDI_DRIVER_VERSION, static_cast<ULONG>(std::size(kBrushEntries)),
                      const_cast<DRVFN*>(kBrushEntries)};
    GDIINFO gdi{};
    gdi.ulHTPatternSize = HT_PATSIZE_16x16_M;
    DEVINFO dev{};
    dev.iDitherFormat = BMF_1BPP;
    dev.cxDither = dev.cyDither = static_cast<USHORT>(o.cell);
    // Index 0 is black and index 1 is white, so a 0 bit on the one-bit surfaces is black; the
    // tests count black pixels that way.
    ULONG colors[2] = {0x000000, 0xFFFFFF};
    palette_ = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    dev.hpalDefault = palette_;
    // The PDEV is handed over as the device's DHPDEV, and the resulting HDEV is stored back in it.
    hdev_ = winplat::engine::CreateDevice(&ded, reinterpret_cast<DHPDEV>(pdev_), &gdi, &dev);
    pdev_->Hdev = hdev_;

    band_ = std::make_unique<Surface>(BMF_1BPP, o.bandW, o.bandH, hdev_);
    // 0xFF makes the band all white. Hooks find it through BandSurfObj.
    band_->Fill(0xFF);
    pdev_->BandSurfObj = band_->so();
    // Without the option, WatermarkSurfObj stays null from calloc.
    if (o.watermark) {
      watermark_ = std::make_unique<Surface>(BMF_1BPP, o.bandW, o.bandH, hdev_);
      watermark_->Fill(0xFF);
      pdev_->WatermarkSurfObj = watermark_->so();
    }
    // The device surface carries the PDEV as its DHSURF and has the band's size; it is what so()
    // returns for tests to pass to the hooks.
    device_ = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev_), SIZEL{o.bandW, o.bandH}, BMF_1BPP);
    EXPECT_TRUE(EngAssociateSurface(device_, hdev_, 0x385FF));
    deviceSo_ = EngLockSurface(device_);
  }
  ~HookDevice() {
    // Frees a clip rectangle list the pattern fill may have left in the PDEV. The device surface,
    // surfaces, device and palette are then released in reverse order of creation, and the PDEV
    // they point to is freed last.
    if (pdev_->ClipCache) GlobalFree(reinterpret_cast<HGLOBAL>(pdev_->ClipCache));
    EngUnlockSurface(deviceSo_);
    EngDeleteSurface(device_);
    watermark_.reset();
    band_.reset();
    winplat::engine::DeleteDevice(hdev_);
    EngDeletePalette(palette_);
    free(pdev_);
  }
  HookDevice(const HookDevice&) = delete;
  HookDevice& operator=(const HookDevice&) = delete;

  PDEV* pdev() const { return pdev_; }
  SURFOBJ* so() const { return deviceSo_; }  // what GDI passes to the hooks
  Surface& band() const { return *band_; }
  Surface* watermark() const { return watermark_.get(); }
  HDEV hdev() const { return hdev_; }

 private:
  PDEV* pdev_ = nullptr;
  HPALETTE palette_ = nullptr;
  HDEV hdev_ = nullptr;
  std::unique_ptr<Surface> band_, watermark_;
  HSURF device_ = nullptr;
  SURFOBJ* deviceSo_ = nullptr;
};

// Puts the engine table back whatever a test replaced in it.
class EngineTableGuard {
 public:
  EngineTableGuard() = default;
  // Restores g_Engine from EngineServices on destruction. A fixture that declares it as its first
  // member has it run after all its other members are gone.
  ~EngineTableGuard() { g_Engine = EngineServices; }
};

}  // namespace hookstest
