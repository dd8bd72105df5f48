// Raster operations with a colour or grey source on the one-bit band: the source is
// halftoned strip by strip into a temporary one-bit bitmap, which the engine then combines
// with the band.
#pragma once

#include <win/winddi.h>
#include <win/windows.h>

#include "enable/pdev.h"

// About 1 MB of one-bit rows per strip.
#define MONO_STRIP_BYTES 1048576u

BOOL BitBltViaMonoStrips(PDEV* pdev, SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                         const RECTL* prclDst, const RECTL* prclSrc, const POINTL* pptlMask, BRUSHOBJ* pbo,
                         const POINTL* pptlBrush, ROP4 rop4);
// Rows of a strip for a source of the width (a multiple of 8).
LONG MonoStripHeight(LONG sourceWidth, LONG sourceHeight);
// A top-down engine bitmap associated with the PDEV's device and locked; none after undoing
// whatever succeeded.
SURFOBJ* CreateLockedBitmap(const PDEV* pdev, HBITMAP* phbm, LONG width, LONG height, ULONG format, PVOID bits);
// The 32-bit aligned row size of a bitmap (0 when it does not fit a ULONG).
ULONG ComputeBitmapStride(ULONG format, LONG width);
