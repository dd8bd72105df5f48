// The driver's pattern fills: a realised brush combined with the one-bit band under the
// twelve raster operations that use only the pattern and the destination, a 32-bit word at
// a time.
#pragma once

#include <win/winddi.h>
#include <win/windows.h>

#include "render/brush.h"
#include "render/clip_cache.h"
#include "enable/pdev.h"

// Draws on the PDEV's band; the brush origin is in page terms modulo the pattern size.
// 0 for an invalid PDEV or brush, or a complex clip whose rectangles cannot be listed.
BOOL PatternBlt(SURFOBJ* pso, SURFOBJ* psoSrc, SURFOBJ* psoUnused, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4,
                const REALIZED_BRUSH* brush);
// Whether PatternBlt draws the rop4 (every other one it leaves alone).
BOOL PatternBltHandles(ROP4 rop4);

// The word loops. The rectangles are already within the surface.
typedef BOOL (*PATTERN_LOOP)(SURFOBJ* pso, const RECTL* prclTrg, const CLIP_RECT_LIST* rects,
                             const REALIZED_BRUSH* brush, const POINTL* pptlBrush, const BYTE* pattern);
BOOL RopPatCopy(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);
BOOL RopPatOr(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);
BOOL RopPatNand(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);
BOOL RopPatXor(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);
BOOL RopPatNor(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);
BOOL RopPatAnd(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);
BOOL RopPatXnor(SURFOBJ*, const RECTL*, const CLIP_RECT_LIST*, const REALIZED_BRUSH*, const POINTL*, const BYTE*);

void InvertPattern(BYTE* bytes, ULONG count);
// out = a intersected with b; whether that is not empty.
BOOL IntersectRectL(RECTL* out, const RECTL* a, const RECTL* b);
BOOL IntersectRectLInPlace(RECTL* a, const RECTL* b);
