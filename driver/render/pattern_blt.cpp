/*
 * Fills rectangles of the one-bit band with a realised brush under twelve pattern-and-destination
 * raster operations. PatternBlt checks the PDEV, band and brush, clamps the target to the band,
 * and picks the clip rectangles: the target itself, the clip bounds, or a list cached on the PDEV
 * under the clip's id. It copies the pattern into a scratch buffer, inverting it for entries that
 * need ~P, and passes it to a RopPat loop. Each loop turns the pattern rows by the brush origin
 * and combines whole 32-bit words with the band, masking the partial words at each rectangle's
 * edges.
 */
#include "render/pattern_blt.h"

#include <cstring>

namespace {

// A row 96 pixels wide is 12 bytes, and 96 such rows (1152 bytes) is the largest pattern
// ValidBrush accepts; a 32-wide brush uses at most 384 bytes.
constexpr ULONG kMaxPatternBytes = 96 * 12;

// The realised pattern copied for one call, so that inverting it leaves the brush as it was.
BYTE g_PatternScratch[kMaxPatternBytes];

// Edge masks over the band's word layout (pixel p is bit 7 - p % 8 of byte p / 8): the left
// mask for k keeps pixels 0 .. k - 1, the right mask for k keeps pixels k + 1 .. 31.
struct EdgeMasks {
  ULONG left[32];
  ULONG right[32];
};

// Sets the bits of pixels first to last; an empty range (last < first) gives 0, so left[0] and
// right[31] are 0 and mark an edge that lies on a word boundary.
constexpr ULONG WordOfPixels(int first, int last) {
  BYTE bytes[4] = {0, 0, 0, 0};
  for (int p = first; p <= last; ++p) bytes[p / 8] = static_cast<BYTE>(bytes[p / 8] | (0x80 >> (p % 8)));
  // The word as the band's bytes read it on this little-endian machine.
  return ULONG(bytes[0]) | ULONG(bytes[1]) << 8 | ULONG(bytes[2]) << 16 | ULONG(bytes[3]) << 24;
}

constexpr EdgeMasks MakeEdgeMasks() {
  EdgeMasks m{};
  for (int k = 0; k < 32; ++k) {
    m.left[k] = WordOfPixels(0, k - 1);
    m.right[k] = WordOfPixels(k + 1, 31);
  }
  return m;
}

constexpr EdgeMasks kEdges = MakeEdgeMasks();

// Gives a remainder in 0 .. b - 1 even for negative a: FloorMod(-5, 32) is 27, so origins left of
// or above zero still pick a pattern phase.
LONG FloorMod(LONG a, LONG b) {
  LONG r = a % b;
  return r < 0 ? r + b : r;
}

// memcpy lets the band's rows be read a word at a time at any byte address.
ULONG LoadWord(const BYTE* p) {
  ULONG w;
  std::memcpy(&w, p, 4);
  return w;
}
void StoreWord(BYTE* p, ULONG w) { std::memcpy(p, &w, 4); }

// The pattern rows turned left by bx pixels: word k of a turned row is what the band's pixels
// 32k to 32k + 31 take, so the fills keep to whole words while the pattern stays anchored to
// the page, wherever the band begins and whatever the brush origin.
void ShiftPatternRows(const BYTE* pattern, LONG rowBytes, LONG rows, LONG bx, BYTE* out) {
  // Example: bx = 10 on a 4-byte row gives byteShift 1 and bitShift 2, so out byte 0 is in[1] << 2
  // joined with in[2] >> 6; the indices wrap modulo rowBytes, so the last byte borrows from the
  // first.
  const LONG byteShift = bx / 8, bitShift = bx % 8;
  for (LONG y = 0; y < rows; ++y) {
    const BYTE* in = pattern + y * rowBytes;
    BYTE* o = out + y * rowBytes;
    for (LONG j = 0; j < rowBytes; ++j) {
      const unsigned hi = in[(j + byteShift) % rowBytes], lo = in[(j + byteShift + 1) % rowBytes];
      // The cast drops the bits that hi << bitShift pushes above the byte.
      o[j] = static_cast<BYTE>(bitShift ? (hi << bitShift | lo >> (8 - bitShift)) : hi);
    }
  }
}

template <class Op>
BOOL RopPatLoop(SURFOBJ* pso, const RECTL* prclTrg, const CLIP_RECT_LIST* rects, const REALIZED_BRUSH* brush,
                const POINTL* pptlBrush, const BYTE* pattern, Op op) {
  // ValidBrush limits words to 1 or 3 and height to 1 .. 96; with no brush origin, the pattern
  // starts unturned at row 0.
  const LONG words = static_cast<LONG>(brush->Width / 32);
  const LONG height = static_cast<LONG>(brush->Height);
  const LONG bx = pptlBrush ? FloorMod(pptlBrush->x, words * 32) : 0;
  const LONG by = pptlBrush ? FloorMod(pptlBrush->y, height) : 0;
  BYTE shifted[kMaxPatternBytes];
  ShiftPatternRows(pattern, words * 4, height, bx, shifted);
  BYTE* scan0 = static_cast<BYTE*>(pso->pvScan0);
  for (ULONG i = 0; i < rects->Count; ++i) {
    RECTL r;
    if (!IntersectRectL(&r, prclTrg, &rects->Rects[i])) continue;
    // Example: r.left 40 and r.right 100 span words 1 .. 3; leftMask keeps pixels 0 .. 7 of word
    // 1, and rightMask keeps pixels 4 .. 31 of word 3.
    const ULONG leftMask = kEdges.left[r.left % 32];
    const ULONG rightMask = kEdges.right[(r.right - 1) % 32];
    const LONG firstWord = r.left / 32, lastWord = (r.right - 1) / 32;
    // The pattern is indexed by band word, so band word 1 against a 3-word pattern starts at
    // pattern word 1.
    const LONG firstPatternWord = firstWord % words;
    for (LONG y = r.top; y < r.bottom; ++y) {
      BYTE* row = scan0 + static_cast<ptrdiff_t>(y) * pso->lDelta;
      // The pattern row follows the band's y plus the origin, wrapping at the pattern height.
      const BYTE* patRow = shifted + FloorMod(y + by, height) * words * 4;
      LONG pw = firstPatternWord;
      auto next = [&]() {
        ULONG p = LoadWord(patRow + pw * 4);
        if (++pw == words) pw = 0;
        return p;
      };
      BYTE* dst = row + firstWord * 4;
      // When both edges fall in one word, both masks are kept together, so only pixels r.left to
      // r.right - 1 change.
      if (firstWord == lastWord) {
        const ULONG keep = leftMask | rightMask;
        ULONG d = LoadWord(dst);
        StoreWord(dst, (d & keep) | (op(d, next()) & ~keep));
        continue;
      }
      LONG w = firstWord;
      // A zero mask means the edge is word-aligned, and the loop below writes that word in full.
      if (leftMask) {
        ULONG d = LoadWord(dst);
        StoreWord(dst, (d & leftMask) | (op(d, next()) & ~leftMask));
        dst += 4, ++w;
      }
      // Runs while the whole word lies left of r.right; in the example, word 2 is written in full
      // and word 3 ends the loop.
      for (; (w + 1) * 32 <= r.right; ++w, dst += 4) StoreWord(dst, op(LoadWord(dst), next()));
      if (rightMask) {
        ULONG d = LoadWord(dst);
        StoreWord(dst, (d & rightMask) | (op(d, next()) & ~rightMask));
      }
    }
  }
  return TRUE;
}

// Maps one handled rop4 to the loop that combines D with P, and says whether P is inverted first:
// 0x0F0F copies ~P, and 0xAFAF gives D | ~P.
struct RopEntry {
  ROP4 rop4;
  PATTERN_LOOP loop;
  bool inverted;
};

const RopEntry kRops[] = {
    {0xF0F0, RopPatCopy, false}, {0x0F0F, RopPatCopy, true}, {0xFAFA, RopPatOr, false},  {0xAFAF, RopPatOr, true},
    {0x5F5F, RopPatNand, false}, {0xF5F5, RopPatNand, true}, {0x5A5A, RopPatXor, false}, {0xA5A5, RopPatXnor, false},
    {0x0505, RopPatNor, false},  {0x5050, RopPatNor, true},  {0xA0A0, RopPatAnd, false}, {0x0A0A, RopPatAnd, true},
};

const RopEntry* FindRop(ROP4 rop4) {
  for (const RopEntry& e : kRops)
    if (e.rop4 == rop4) return &e;
  return nullptr;
}

bool ValidBrush(const REALIZED_BRUSH* brush) {
  // Only patterns whose bytes fit the scratch buffers pass, and the kind tag turns away any other
  // brush.
  return brush && brush->Kind == REALIZED_BRUSH_KIND && (brush->Width == 32 || brush->Width == 96) &&
         brush->Height >= 1 && brush->Height <= 96 && (brush->Width / 8) * brush->Height <= kMaxPatternBytes;
}

void FreeClipCache(PDEV* pdev) {
  FreeClipRectList(pdev->ClipCache);
  pdev->ClipCache = nullptr;
}

}  // namespace

BOOL RopPatCopy(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
                const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG, ULONG pat) { return pat; });
}
BOOL RopPatOr(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
              const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG d, ULONG pat) { return d | pat; });
}
BOOL RopPatNand(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
                const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG d, ULONG pat) { return ~(d & pat); });
}
BOOL RopPatXor(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
               const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG d, ULONG pat) { return d ^ pat; });
}
BOOL RopPatNor(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
               const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG d, ULONG pat) { return ~(d | pat); });
}
BOOL RopPatAnd(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
               const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG d, ULONG pat) { return d & pat; });
}
BOOL RopPatXnor(SURFOBJ* s, const RECTL* t, const CLIP_RECT_LIST* l, const REALIZED_BRUSH* b, const POINTL* o,
                const BYTE* p) {
  return RopPatLoop(s, t, l, b, o, p, [](ULONG d, ULONG pat) { return ~(d ^ pat); });
}

void InvertPattern(BYTE* bytes, ULONG count) {
  for (ULONG i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(~bytes[i]);
}

BOOL IntersectRectL(RECTL* out, const RECTL* a, const RECTL* b) {
  RECTL r = *a;
  // When a and b are the same rectangle, a is copied unchanged but still tested for emptiness.
  if (a != b) {
    r.left = a->left > b->left ? a->left : b->left;
    r.top = a->top > b->top ? a->top : b->top;
    r.right = a->right < b->right ? a->right : b->right;
    r.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
  }
  *out = r;
  return r.right > r.left && r.bottom > r.top;
}

BOOL IntersectRectLInPlace(RECTL* a, const RECTL* b) { return IntersectRectL(a, a, b); }

BOOL PatternBltHandles(ROP4 rop4) { return FindRop(rop4) != nullptr; }

BOOL PatternBlt(SURFOBJ* pso, SURFOBJ*, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, RECTL* prclTrg, POINTL*, POINTL*, BRUSHOBJ*,
                POINTL* pptlBrush, ROP4 rop4, const REALIZED_BRUSH* brush) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev || !prclTrg || !ValidBrush(brush)) return FALSE;
  SURFOBJ* band = pdev->BandSurfObj;
  if (!band || !band->pvScan0 || band->iBitmapFormat != BMF_1BPP) return FALSE;

  // GDI keeps drawing inside the surface, but a target outside it must not reach past the
  // band's memory.
  const RECTL surface = {0, 0, band->sizlBitmap.cx, band->sizlBitmap.cy};
  RECTL target;
  // An empty result becomes the zero rectangle, which intersects nothing, so the loops then draw
  // nothing.
  if (!IntersectRectL(&target, prclTrg, &surface)) target = RECTL{0, 0, 0, 0};

  CLIP_RECT_LIST single{};
  const CLIP_RECT_LIST* rects = &single;
  single.Count = 1;
  if (!pco || pco->iDComplexity == DC_TRIVIAL) {
    single.Rects[0] = target;
  } else if (pco->iDComplexity == DC_RECT) {
    // The loop intersects these bounds with the clamped target, so drawing stays within the band.
    single.Rects[0] = pco->rclBounds;
  } else {
    // The cached list is reused only for a nonzero id equal to its ClipId; a failed build leaves
    // ClipCache null and the call fails.
    if (!pdev->ClipCache || pco->iUniq == 0 || pdev->ClipCache->ClipId != pco->iUniq) {
      FreeClipCache(pdev);
      pdev->ClipCache = BuildClipRectList(pco);
      if (!pdev->ClipCache) return FALSE;
    }
    rects = pdev->ClipCache;
  }

  const RopEntry* entry = FindRop(rop4);
  // A rop4 missing from the table is not drawn, yet the call still returns TRUE.
  if (entry) {
    const ULONG bytes = (brush->Width / 8) * brush->Height;
    std::memcpy(g_PatternScratch, brush->Bits, bytes);
    if (entry->inverted) InvertPattern(g_PatternScratch, bytes);
    // Every loop returns TRUE, so its result is not looked at.
    entry->loop(band, &target, rects, brush, pptlBrush, g_PatternScratch);
  }

  // A clip without an id cannot be recognised again.
  if (pco && pco->iUniq == 0) FreeClipCache(pdev);
  return TRUE;
}
