// The driver's own brush realisation: application 8 x 8 brushes and hatches become 32 x 32 or
// 96 x 96 one-bit patterns suited to the printer's resolution (1 = white, 0 = black).
#pragma once

#include <win/winddi.h>
#include <win/windows.h>

#include "enable/pdev.h"

#define REALIZED_BRUSH_KIND 2
#define REALIZED_BITS_BYTES 8000
#define HATCH_STYLE_COUNT 6

typedef struct _REALIZED_BRUSH {
  DWORD Kind;
  DWORD PatternWidth;
  DWORD PatternHeight;
  DWORD PatternFormat;
  DWORD PatternFlags;
  DWORD PatternRowBytes;
  DWORD Reserved[2];
  DWORD HatchIndex;
  DWORD Width;                     // 32 or 96
  DWORD Height;                    // 32 or 96
  BYTE Bits[REALIZED_BITS_BYTES];  // rows of Width / 8 bytes, top row first
  BYTE PatternCopy[4];             // the application's rows, PatternRowBytes each (the block holds them all)
} REALIZED_BRUSH;

// Classes of IdentifyDitherBrush.
#define DITHER_CLASS_DIAGONAL 0
#define DITHER_CLASS_ANTIDIAGONAL 1
#define DITHER_CLASS_CROSSED 2
#define DITHER_CLASS_OTHER 7
#define DITHER_CLASS_SPARSE_FIRST 255
#define DITHER_CLASS_SPARSE_LAST 258

// Constant tables (1 = white).
extern const BYTE Hatch8[HATCH_STYLE_COUNT][8];
extern const BYTE Hatch16[HATCH_STYLE_COUNT][16][2];
extern const BYTE PixelDouble[16];
extern const BYTE PixelQuadruple[4];
extern const BYTE BrushThreshold16[16][16];
extern const BYTE BrushThreshold24[24][24];

// The class of a brush by its first eight pattern rows (one byte each).
ULONG IdentifyDitherBrush(const BYTE rows[8]);
// The 32 x 32 replacement of the application dither classes 0-2.
const BYTE* ReplacementPattern(ULONG ditherClass);
// Grey patterns: 32 x 32 in 128 bytes, 96 x 96 in 1152 bytes.
void HalftoneGray32(BYTE grey, BYTE* out);
void HalftoneGray96(BYTE grey, BYTE* out);
// Replaces the realised pattern by one whose 0 bits show palette entry 0 and whose 1 bits
// entry 1, both halftoned.
BOOL DitherTwoColorBrush(const PDEV* pdev, REALIZED_BRUSH* brush, const ULONG palette[2], ULONG ditherClass);
