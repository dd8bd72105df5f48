// The device description GDI reads: resolution, colour, halftone screen and page sizes.
#include <cmath>
#include <cstring>
#include <utility>

#include "enable/halftone_screens.h"
#include "enable/pdev.h"

namespace {

// GDI keeps the pointer; every DrvEnablePDEV rewrites it with the pattern of its resolution.
BYTE g_halftonePattern[28 * 28];

// Unknown ids report 600 dpi, the same as RESOLUTION_600.
DWORD DpiOf(DWORD resolutionId) {
  switch (resolutionId) {
    case RESOLUTION_300: return 300;
    case RESOLUTION_360: return 360;
    case RESOLUTION_1200: return 1200;
    default: return 600;
  }
}

// Stores each threshold inverted as 256 minus its value, so 16 becomes 240; side squared must not
// exceed the 784-byte buffer, which holds the 28x28 screen.
void SetUserPattern(GDIINFO* gi, const BYTE* thresholds, ULONG side) {
  for (ULONG i = 0; i < side * side; ++i) g_halftonePattern[i] = static_cast<BYTE>(256 - thresholds[i]);
  gi->ulHTPatternSize = HT_PATSIZE_USER;
  gi->cxHTPat = gi->cyHTPat = side;
  gi->pHTPatA = gi->pHTPatB = gi->pHTPatC = g_halftonePattern;
}

// Economy mode lowers the gamma of all three primaries from 18000 to 5000.
void FillColorInfo(COLORINFO* ci, BOOL economy) {
  ci->Red = {6400, 3300, 0};
  ci->Green = {3000, 6000, 0};
  ci->Blue = {1500, 600, 0};
  ci->Cyan = {0, 0, 65534};
  ci->Magenta = {0, 0, 0};
  ci->Yellow = {0, 0, 0};
  ci->AlignmentWhite = {3127, 3290, 10000};
  ci->RedGamma = ci->GreenGamma = ci->BlueGamma = economy ? 5000 : 18000;
  ci->MagentaInCyanDye = 712;
  ci->YellowInCyanDye = 121;
  ci->CyanInMagentaDye = 86;
  ci->YellowInMagentaDye = 260;
  ci->CyanInYellowDye = 21;
  ci->MagentaInYellowDye = 35;
}

}  // namespace

void FillGDIInfo(PDEV* pdev, ULONG size, GDIINFO* out, const DEVMODEW* devmode) {
  GDIINFO gi = {};
  gi.ulVersion = 0x500;
  gi.ulTechnology = DT_RASPRINTER;

  const DWORD resolutionId = ResolutionIdFromDevmode(devmode);
  const DWORD dpi = DpiOf(resolutionId);
  gi.ulLogPixelsX = gi.ulLogPixelsY = gi.ulDevicePelsDPI = dpi;
  // At 1200 dpi the aspect is reported as 600.
  gi.ulAspectX = gi.ulAspectY = dpi == 1200 ? 600 : dpi;
  // The diagonal of equal X and Y aspects: 600 gives 848.
  gi.ulAspectXY = gi.ulAspectX * 1414 / 1000;

  FillColorInfo(&gi.ciDevice, pdev->Economy != 0);

  if (dpi == 1200) {
    SetUserPattern(&gi, Threshold1200, 28);
  } else if (dpi == 600) {
    SetUserPattern(&gi, Threshold600, 16);
  } else {
    // Only 300 dpi uses the 6x6 pattern; 360 dpi gets 8x8, which matches the dither cells
    // FillDevInfo sets.
    gi.ulHTPatternSize = dpi == 300 ? HT_PATSIZE_6x6_M : HT_PATSIZE_8x8_M;
  }
  gi.ulHTOutputFormat = HT_FORMAT_1BPP;
  gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  gi.ulPrimaryOrder = PRIMARY_ORDER_CBA;

  const LONG scale = JobScale(pdev);
  PAGE_GEOMETRY g;
  ComputePageGeometry(devmode, resolutionId, scale, &g);
  // Scaled in 64 bits: a poster job at 600 dpi and scale 200 reports 1200.
  const uint64_t logPixels = static_cast<uint64_t>(dpi) * scale / 100;
  gi.ulLogPixelsX = gi.ulLogPixelsY = static_cast<ULONG>(logPixels);

  // The slot GDI draws one page into: the same computation the PDEV's geometry comes from.
  const DWORD n = pdev->PagesPerSheet;
  // The full-page sizes are kept before ApplyNupScale shrinks g to one slot, because the 2-up
  // ratio below needs them.
  const DWORD fullX = g.xPhys, fullY = g.yPhys;
  ApplyNupScale(&g, n);
  gi.ulHorzRes = g.xPhys;
  gi.ulVertRes = g.yPhys;
  if (n == 2) {
    // Scales logPixels by slot width over full width, rounded to nearest: 600 with a 2400 slot on
    // a 4800 page gives (4800 + 2880000) / 9600 = 300. A zero full size keeps logPixels, and the
    // larger axis wins.
    uint64_t lx = fullX ? (fullX + logPixels * g.xPhys * 2) / (2ull * fullX) : logPixels;
    uint64_t ly = fullY ? (fullY + logPixels * g.yPhys * 2) / (2ull * fullY) : logPixels;
    gi.ulLogPixelsX = gi.ulLogPixelsY = static_cast<ULONG>(lx > ly ? lx : ly);
  } else if (n != 1) {
    // 4-up divides by 2; 9-up, and any other count, divides by 3.
    const ULONG d = n == 4 ? 2 : 3;
    gi.ulLogPixelsX /= d;
    gi.ulLogPixelsY /= d;
  }
  // Keeps the millimetre sizes below from dividing by zero.
  if (!gi.ulLogPixelsX) gi.ulLogPixelsX = 1;
  if (!gi.ulLogPixelsY) gi.ulLogPixelsY = 1;

  // Converts pixels to whole millimetres, rounded down: 4800 pixels at 600 give 203.
  gi.ulHorzSize = static_cast<ULONG>(std::floor(gi.ulHorzRes * 25.4 / gi.ulLogPixelsX));
  gi.ulVertSize = static_cast<ULONG>(std::floor(gi.ulVertRes * 25.4 / gi.ulLogPixelsY));

  gi.cBitsPixel = 24;
  gi.cPlanes = 1;
  gi.ulNumColors = 0xFFFFFFFF;
  gi.ulNumPalReg = 0xFFFFFFFF;
  gi.xStyleStep = gi.yStyleStep = 1;
  // At 600 dpi this gives 24.
  gi.denStyleStep = static_cast<LONG>(dpi / 25);
  gi.ptlPhysOffset = {g.OffsetX, g.OffsetY};
  gi.szlPhysSize = {static_cast<LONG>(g.PaperWidthPx), static_cast<LONG>(g.PaperHeightPx)};

  // Landscape swaps every paired axis value so that GDI sees the turned page.
  if (devmode->dmOrientation == DMORIENT_LANDSCAPE) {
    std::swap(gi.szlPhysSize.cx, gi.szlPhysSize.cy);
    std::swap(gi.ptlPhysOffset.x, gi.ptlPhysOffset.y);
    std::swap(gi.ulHorzSize, gi.ulVertSize);
    std::swap(gi.ulHorzRes, gi.ulVertRes);
    std::swap(gi.ulLogPixelsX, gi.ulLogPixelsY);
    std::swap(gi.ulAspectX, gi.ulAspectY);
  }

  // Copies no more than the caller's buffer holds.
  if (out) memcpy(out, &gi, size < sizeof(gi) ? size : sizeof(gi));
  // These are stored after the landscape swap, and even when out is null.
  pdev->HorzRes = gi.ulHorzRes;
  pdev->VertRes = gi.ulVertRes;
  pdev->LogPixelsY = gi.ulLogPixelsY;
}
