// DrvRealizeBrush: the driver's realisation of hatches and 8 x 8 one-bit pattern brushes as
// 32 x 32 patterns (96 x 96 for two-colour brushes at 1200 dpi). Anything else is left to
// GDI's own realisation.
#include <cstddef>
#include <cstring>

#include "render/brush.h"
#include "enable/ddi_entries.h"

namespace {

constexpr ULONG kPatternSide = 8;
constexpr ULONG kRealizedRowBytes = 4;  // 32 pixels
constexpr ULONG kMaxPaletteEntries = 18;

void SetRow32(REALIZED_BRUSH* rb, ULONG row, const BYTE bytes[4]) {
  std::memcpy(rb->Bits + row * kRealizedRowBytes, bytes, kRealizedRowBytes);
}

void RealizeHatch(const PDEV* pdev, REALIZED_BRUSH* rb, ULONG hatch) {
  for (ULONG y = 0; y < 32; ++y) {
    BYTE row[4];
    if (pdev->ResolutionId == RESOLUTION_300) {
      row[0] = row[1] = row[2] = row[3] = Hatch8[hatch][y % 8];
    } else {
      row[0] = row[2] = Hatch16[hatch][y % 16][0];
      row[1] = row[3] = Hatch16[hatch][y % 16][1];
    }
    SetRow32(rb, y, row);
  }
}

// rows: the pattern's eight rows, one byte each. Returns the dither class.
ULONG RealizePattern(const PDEV* pdev, REALIZED_BRUSH* rb, const BYTE rows[8]) {
  switch (pdev->ResolutionId) {
    case RESOLUTION_300:
      for (ULONG y = 0; y < 32; ++y) {
        BYTE b = rows[y % 8];
        const BYTE row[4] = {b, b, b, b};
        SetRow32(rb, y, row);
      }
      return DITHER_CLASS_OTHER;
    case RESOLUTION_600: {
      ULONG ditherClass = IdentifyDitherBrush(rows);
      for (ULONG y = 0; y < 32; ++y) {
        BYTE b = rows[(y / 2) % 8];
        BYTE hi = PixelDouble[b >> 4], lo = PixelDouble[b & 15];
        const BYTE row[4] = {hi, lo, hi, lo};
        SetRow32(rb, y, row);
      }
      return ditherClass;
    }
    default: {  // 360 and 1200 dpi
      ULONG ditherClass = IdentifyDitherBrush(rows);
      if (const BYTE* replacement = ReplacementPattern(ditherClass)) {
        std::memcpy(rb->Bits, replacement, 32 * kRealizedRowBytes);
        return ditherClass;
      }
      for (ULONG y = 0; y < 32; ++y) {
        BYTE b = rows[y / 4];
        const BYTE row[4] = {PixelQuadruple[b >> 6], PixelQuadruple[(b >> 4) & 3], PixelQuadruple[(b >> 2) & 3],
                             PixelQuadruple[b & 3]};
        SetRow32(rb, y, row);
      }
      return ditherClass;
    }
  }
}

}  // namespace

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                              ULONG iHatch) {
  PDEV* pdev = ValidatePDEV(psoTarget);
  if (!pdev || !pbo) return FALSE;
  // Only 8 x 8 one-bit patterns are ours: other heights would not tile the 32-row pattern
  // (and shorter ones have fewer rows than are read), so GDI realises them itself.
  if (!psoPattern || psoMask || psoPattern->iBitmapFormat != BMF_1BPP || psoPattern->sizlBitmap.cx != kPatternSide ||
      psoPattern->sizlBitmap.cy != kPatternSide || !psoPattern->pvScan0 || (pdev->JobFlags & JOB_APP_BRUSHES))
    return FALSE;

  const LONG delta = psoPattern->lDelta;
  const ULONG rowBytes = static_cast<ULONG>(delta < 0 ? -delta : delta);
  if (rowBytes == 0) return FALSE;
  const ULONG height = static_cast<ULONG>(psoPattern->sizlBitmap.cy);
  // The copy of the application's rows is sized by their real row distance.
  const ULONG size = static_cast<ULONG>(offsetof(REALIZED_BRUSH, PatternCopy)) + rowBytes * height;
  auto* rb = static_cast<REALIZED_BRUSH*>(BRUSHOBJ_pvAllocRbrush(pbo, size));
  if (!rb) return FALSE;
  std::memset(rb, 0, size);
  rb->Kind = REALIZED_BRUSH_KIND;
  rb->HatchIndex = iHatch;
  rb->Width = rb->Height = 32;

  ULONG ditherClass = DITHER_CLASS_OTHER;
  if (iHatch < HATCH_STYLE_COUNT) {
    RealizeHatch(pdev, rb, iHatch);
  } else {
    rb->PatternWidth = static_cast<DWORD>(psoPattern->sizlBitmap.cx);
    rb->PatternHeight = height;
    rb->PatternFormat = psoPattern->iBitmapFormat;
    rb->PatternFlags = psoPattern->fjBitmap;
    rb->PatternRowBytes = rowBytes;
    const BYTE* scan = static_cast<const BYTE*>(psoPattern->pvScan0);
    BYTE rows[kPatternSide];
    // The rows run past the record's declared array into the rest of the block.
    BYTE* copy = reinterpret_cast<BYTE*>(rb) + offsetof(REALIZED_BRUSH, PatternCopy);
    for (ULONG y = 0; y < height; ++y) {
      std::memcpy(copy + y * rowBytes, scan + static_cast<ptrdiff_t>(y) * delta, rowBytes);
      rows[y] = scan[static_cast<ptrdiff_t>(y) * delta];
    }
    ditherClass = RealizePattern(pdev, rb, rows);
  }

  if (pxlo && (pxlo->flXlate & XO_TABLE)) {
    ULONG palette[kMaxPaletteEntries] = {};
    ULONG count = XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, kMaxPaletteEntries, palette);
    // A palette that cannot be read leaves nothing to halftone: GDI realises the brush.
    if (count < 2) return FALSE;
    bool blackOnWhite = count == 2 && (palette[0] & 0xFFFFFF) == 0 && (palette[1] & 0xFFFFFF) == 0xFFFFFF;
    if (!blackOnWhite && !DitherTwoColorBrush(pdev, rb, palette, ditherClass)) return FALSE;
  }

  pbo->pvRbrush = rb;
  return TRUE;
}
