// The driver's capabilities and default palette as GDI reads them.
#include <cstring>

#include "enable/pdev.h"

// The capability bits GDI reads; the assertion pins their combined value, so adding or dropping a
// flag fails the build until the constant is updated.
#define DRIVER_GRAPHICS_CAPS                                                                                   \
  (GCAPS_FONT_RASTERIZER | GCAPS_SCREENPRECISION | GCAPS_ARBRUSHTEXT | GCAPS_ARBRUSHOPAQUE | GCAPS_MONO_DITHER | \
   GCAPS_COLOR_DITHER | GCAPS_HALFTONE)
static_assert(DRIVER_GRAPHICS_CAPS == 0x70008430);

void ApplyApplicationCaps(PDEV* pdev, DWORD application, FLONG* graphicsCaps) {
  // Only bit 0 of the application id counts here: of the ids in pdev.h, 1 and 3 take this branch
  // on Windows 2000 with A3 paper, and 2 does not.
  if (g_bWindows2000 && pdev->DevMode.dmPublic.dmPaperSize == DMPAPER_A3 && (application & 1)) {
    *graphicsCaps |= GCAPS_DONTJOURNAL;
    pdev->JobFlags |= JOB_LARGE_BUDGET;
  } else {
    pdev->JobFlags &= ~JOB_LARGE_BUDGET;
  }
  // Set for any detected application outside Windows 2000, and never cleared here.
  if (!g_bWindows2000 && application) pdev->JobFlags |= JOB_APP_BRUSHES;
}

BOOL FillDevInfo(PDEV* pdev, ULONG size, DEVINFO* out) {
  DEVINFO di = {};
  di.flGraphicsCaps = DRIVER_GRAPHICS_CAPS;
  ApplyApplicationCaps(pdev, DetectApplication(), &di.flGraphicsCaps);

  if (pdev->Palette) {
    EngDeletePalette(pdev->Palette);
    pdev->Palette = nullptr;
  }
  ULONG cell;
  // Each cell size matches the halftone screen FillGDIInfo picks for the same resolution: 28 and
  // 16 for the 1200 and 600 dpi tables, and 6 and 8 for the 6x6 and 8x8 patterns.
  switch (pdev->ResolutionId) {
    case RESOLUTION_1200: cell = 28; break;
    case RESOLUTION_600: cell = 16; break;
    case RESOLUTION_300: cell = 6; break;
    default: cell = 8; break;
  }
  di.cxDither = di.cyDither = static_cast<USHORT>(cell);
  di.iDitherFormat = BMF_1BPP;
  pdev->DitherCellX = pdev->DitherCellY = cell;

  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  if (!palette) return FALSE;
  pdev->Palette = palette;
  di.hpalDefault = palette;
  if (out) memcpy(out, &di, size < sizeof(di) ? size : sizeof(di));
  return TRUE;
}
