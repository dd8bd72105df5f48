// Two-colour brushes on a one-bit page: each colour becomes its grey halftone, and the
// brush's pattern chooses between the two.
#include "render/brush.h"

namespace {

// Grey scratch patterns, process-wide (one realisation at a time per process).
BYTE g_GreyA[96 * 12];
BYTE g_GreyB[96 * 12];

BYTE GreyOfEntry(ULONG rgb) {
  return static_cast<BYTE>((77 * (rgb & 0xFF) + 151 * ((rgb >> 8) & 0xFF) + 28 * ((rgb >> 16) & 0xFF)) >> 8);
}

BOOL PatternBit(const BYTE* pattern, ULONG rowBytes, ULONG x, ULONG y) {
  return (pattern[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

BOOL DitherTwoColorBrush(const PDEV* pdev, REALIZED_BRUSH* brush, const ULONG palette[2], ULONG ditherClass) {
  BYTE g0 = GreyOfEntry(palette[0]);  // the pattern's 0 bits
  BYTE g1 = GreyOfEntry(palette[1]);  // its 1 bits

  if (pdev->ResolutionId == RESOLUTION_1200 && ditherClass <= DITHER_CLASS_SPARSE_FIRST) {
    HalftoneGray96(g1, g_GreyA);
    HalftoneGray96(g0, g_GreyB);
    BYTE pattern[32 * 4];
    for (int i = 0; i < 32 * 4; ++i) pattern[i] = brush->Bits[i];
    for (ULONG y = 0; y < 96; ++y) {
      for (ULONG i = 0; i < 12; ++i) {
        BYTE out = 0;
        for (ULONG bit = 0; bit < 8; ++bit) {
          ULONG x = i * 8 + bit;
          const BYTE* from = PatternBit(pattern, 4, x % 32, y % 32) ? g_GreyA : g_GreyB;
          out = static_cast<BYTE>(out | (from[y * 12 + i] & (0x80 >> bit)));
        }
        brush->Bits[y * 12 + i] = out;
      }
    }
    brush->Width = brush->Height = 96;
    return TRUE;
  }

  // The sparse application dithers stand for light greys that print too pale: darken both.
  if (ditherClass >= DITHER_CLASS_SPARSE_FIRST && ditherClass <= DITHER_CLASS_SPARSE_LAST) {
    ULONG tenths = 4 + (ditherClass - DITHER_CLASS_SPARSE_FIRST);
    if (g0 < 255) g0 = static_cast<BYTE>(g0 * tenths / 10);
    if (g1 < 255) g1 = static_cast<BYTE>(g1 * tenths / 10);
  }
  HalftoneGray32(g1, g_GreyA);
  HalftoneGray32(g0, g_GreyB);
  for (int i = 0; i < 32 * 4; ++i)
    brush->Bits[i] = static_cast<BYTE>((g_GreyA[i] & brush->Bits[i]) | (g_GreyB[i] & ~brush->Bits[i]));
  brush->Width = brush->Height = 32;
  return TRUE;
}
