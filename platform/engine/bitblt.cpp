// EngBitBlt with every ROP4 (source, pattern, destination and mask), EngCopyBits, EngPaint.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>

namespace winplat::engine {

// Picks one way of translating a pixel value and keeps it for every call. An XO_TRIVIAL object, or
// no object with equal bitmap formats, means identity. An XO_TABLE object with a table means a
// direct index lookup. Any other object supplies source and destination palettes; if either is
// missing, the object is kept and asked per pixel. After the branches, a source palette is still
// filled in from the object or the source surface, so SourceRgb has one whenever it can.
Translator::Translator(XLATEOBJ* pxlo, const SURFOBJ* source, const SURFOBJ* target) {
  if (pxlo && (pxlo->flXlate & XO_TRIVIAL)) {
    identity_ = true;
  } else if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) {
    table_ = pxlo->pulXlate;
    entries_ = pxlo->cEntries;
  } else if (pxlo) {
    src_ = XlateSource(pxlo);
    dst_ = XlateDest(pxlo);
    if (!src_ || !dst_) foreign_ = pxlo;
  } else if (source && target && source->iBitmapFormat == target->iBitmapFormat) {
    identity_ = true;
  } else {
    // No translation across formats: read and write through the surfaces' own palettes.
    src_ = SurfacePalette(source);
    dst_ = SurfacePalette(target);
    if (src_->SameAs(*dst_)) identity_ = true;
  }
  if (!src_) src_ = pxlo ? XlateSource(pxlo) : nullptr;
  if (!src_) src_ = SurfacePalette(source);
}

// Table lookups return 0 for indices at or past cEntries. The palette and foreign paths remember
// the last input and its output, so a run of equal pixels, as in a flat-coloured row, is converted
// once.
uint32_t Translator::operator()(uint32_t v) {
  if (identity_) return v;
  if (table_) return v < entries_ ? table_[v] : 0;
  if (haveLast_ && v == lastIn_) return lastOut_;
  uint32_t out = foreign_ ? XLATEOBJ_iXlate(foreign_, v) : dst_->FromRgb(src_->ToRgb(v));
  lastIn_ = v;
  lastOut_ = out;
  haveLast_ = true;
  return out;
}

// Without a source palette the value is taken as RGB already and only its low 24 bits are kept.
ULONG Translator::SourceRgb(uint32_t v) const { return src_ ? src_->ToRgb(v) : (v & 0xFFFFFF); }

// Writes n converted pixels into out at destination pixel dx, so the staged row lines up bit for
// bit with the destination row it will be combined with.
void ConvertRow(const Bitmap& src, LONG sy, LONG sx, const Bitmap& dst, LONG dx, LONG n, Translator& xlate,
                uint8_t* out) {
  if (n <= 0) return;
  const uint8_t* srow = src.Row(sy);
  if (xlate.Identity() && src.bpp == dst.bpp) {
    CopyBits(out, static_cast<size_t>(dx) * dst.bpp, srow, static_cast<size_t>(sx) * src.bpp,
             static_cast<size_t>(n) * src.bpp);
    return;
  }
  // Between two 1-bit formats the bits are copied first, and then each is rewritten only if the
  // mapping is not 0→0, 1→1. For example, xlate(0)=1 and xlate(1)=0 inverts every copied bit.
  if (src.bpp == 1 && dst.bpp == 1) {
    uint32_t v0 = xlate(0) & 1, v1 = xlate(1) & 1;
    CopyBits(out, dx, srow, sx, n);
    if (v0 == 0 && v1 == 1) return;
    for (LONG i = 0; i < n; ++i) {
      uint32_t bit = GetPixel(out, dx + i, 1);
      PutPixel(out, dx + i, 1, bit ? v1 : v0);
    }
    return;
  }
  for (LONG i = 0; i < n; ++i) PutPixel(out, dx + i, dst.bpp, xlate(GetPixel(srow, sx + i, src.bpp)));
}

namespace {

// Two surfaces count as the same bitmap when their first scan lines share an address, which is the
// case where a copy can overlap itself.
bool SameBits(const SURFOBJ* a, const SURFOBJ* b) { return a && b && a->pvScan0 == b->pvScan0; }

}  // namespace

// The whole BitBlt; the rectangle is already ordered.
BOOL BitBltCore(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL trg,
                POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  Bitmap dst;
  if (!BitmapOf(psoTrg, &dst)) return FALSE;
  // The two ROP3 codes of the ROP4: fg applies where the mask bit is set and bg where it is clear.
  // When they are equal, no mask is needed.
  uint8_t fg = ROP4_FGND(rop4), bg = ROP4_BKGND(rop4);
  bool needMask = fg != bg;
  bool usesS = ROP3_USES_SOURCE(fg) || ROP3_USES_SOURCE(bg);
  bool usesP = ROP3_USES_PATTERN(fg) || ROP3_USES_PATTERN(bg);
  RECTL limit;
  if (!IntersectRect(&limit, trg, dst.Bounds())) return TRUE;

  Bitmap src;
  POINTL sp{0, 0};
  if (usesS) {
    if (!psoSrc || !BitmapOf(psoSrc, &src)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (pptlSrc) sp = *pptlSrc;
    // Only the part whose source lies inside the source bitmap is drawn.
    RECTL fromSrc{trg.left - sp.x, trg.top - sp.y, trg.left - sp.x + src.width, trg.top - sp.y + src.height};
    if (!IntersectRect(&limit, limit, fromSrc)) return TRUE;
  }
  Bitmap msk;
  POINTL mp{0, 0};
  bool haveMask = false;
  if (needMask && psoMask) {
    if (!BitmapOf(psoMask, &msk) || msk.bpp != 1) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (pptlMask) mp = *pptlMask;
    RECTL fromMask{trg.left - mp.x, trg.top - mp.y, trg.left - mp.x + msk.width, trg.top - mp.y + msk.height};
    if (!IntersectRect(&limit, limit, fromMask)) return TRUE;
    haveMask = true;
  }
  const EngineBrush* brush = nullptr;
  if (usesP) {
    brush = RealizeEngineBrush(pbo, psoTrg);
    if (!brush) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  Region clip = EffectiveClip(pco, limit);
  if (clip.Empty()) return TRUE;

  POINTL org = pptlBrush ? *pptlBrush : POINTL{0, 0};
  if (!usesS && !haveMask) {
    // Pattern and destination only: the span painter's word fills.
    bool brushHasMask = brush && !brush->mask.empty();
    // When a mask is called for but neither the call nor the brush has one, bg is replaced by fg,
    // so the foreground ROP covers every pixel.
    SpanPainter painter(dst, brush, org, fg, needMask && !brushHasMask ? fg : bg, clip.bounds.left, clip.bounds.right);
    painter.FillRegion(clip);
    return TRUE;
  }
  PatternRows pattern(dst, brush, org, clip.bounds.left, clip.bounds.right);
  Translator xlate(pxlo, psoSrc, psoTrg);
  // Eight spare bytes past a destination row let the staged rows take writes that end in a partial
  // word.
  size_t rowImage = dst.RowBytes() + 8;
  std::vector<uint8_t> srcRow(usesS ? rowImage : 0), maskRow(haveMask ? rowImage : 0);
  bool brushMask = needMask && !haveMask && brush && !brush->mask.empty();

  // Overlapping copies within one bitmap run against the direction of the move.
  bool upward = usesS && SameBits(psoSrc, psoTrg) && sp.y < trg.top;
  int nb = static_cast<int>(clip.bands.size());
  for (int k = 0; k < nb; ++k) {
    const Band& band = clip.bands[upward ? nb - 1 - k : k];
    // One staged source row and mask row cover every span of the band, from the first span's left
    // edge to the last span's right edge.
    LONG bx0 = band.spans.front().first, bx1 = band.spans.back().second;
    for (LONG i = 0; i < band.bottom - band.top; ++i) {
      // Rows, like bands, go bottom-up when moving upward, so a source row is read before the copy
      // overwrites it. Horizontal overlap is handled by staging the whole source span before
      // writing.
      LONG y = upward ? band.bottom - 1 - i : band.top + i;
      if (usesS)
        ConvertRow(src, sp.y + (y - trg.top), sp.x + (bx0 - trg.left), dst, bx0, bx1 - bx0, xlate, srcRow.data());
      const uint8_t* m = nullptr;
      if (haveMask) {
        const uint8_t* mrow = msk.Row(mp.y + (y - trg.top));
        LONG mx = mp.x + (bx0 - trg.left);
        if (dst.bpp == 1) {
          CopyBits(maskRow.data(), bx0, mrow, mx, bx1 - bx0);
        } else {
          // On deeper targets each mask bit becomes a whole pixel of ones or zeros, so ApplyRow
          // can select fg or bg bitwise at the destination's depth.
          for (LONG x = bx0; x < bx1; ++x)
            PutPixel(maskRow.data(), x, dst.bpp, GetPixel(mrow, mx + (x - bx0), 1) ? 0xFFFFFFFF : 0);
        }
        m = maskRow.data();
      } else if (brushMask) {
        m = pattern.MaskRow(y);
      }
      const uint8_t* p = usesP ? pattern.Row(y) : nullptr;
      uint8_t* row = dst.Row(y);
      for (auto [x0, x1] : band.spans)
        ApplyRow(row, static_cast<size_t>(x0) * dst.bpp, static_cast<size_t>(x1) * dst.bpp, fg, needMask && !m ? fg : bg,
                 p, usesS ? srcRow.data() : nullptr, m);
    }
  }
  return TRUE;
}

// Swaps corners as needed so that left ≤ right and top ≤ bottom; {10,5,2,8} becomes {2,5,10,8}.
RECTL Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                               ROP4 rop4) {
  if (!psoTrg || !prclTrg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the low 16 bits, the two ROP3 bytes, are passed on.
  return BitBltCore(psoTrg, psoSrc, psoMask, pco, pxlo, Ordered(*prclTrg), pptlSrc, pptlMask, pbo, pptlBrush,
                    rop4 & 0xFFFF);
}

ENGAPI BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                 POINTL* pptlSrc) {
  // 0xCCCC is SRCCOPY in both halves, so the blit uses the source alone and needs no mask, pattern
  // or brush.
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

ENGAPI BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  Bitmap bm;
  if (!BitmapOf(pso, &bm)) return FALSE;
  uint8_t fg, bg;
  // The MIX is turned into foreground and background ROP3 codes, so EngPaint shares the span
  // painter with the pattern-only BitBlt path.
  MixToRops(mix, &fg, &bg);
  const EngineBrush* brush = nullptr;
  if (ROP3_USES_PATTERN(fg) || ROP3_USES_PATTERN(bg)) {
    brush = RealizeEngineBrush(pbo, pso);
    if (!brush) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  Region clip = EffectiveClip(pco, bm.Bounds());
  if (clip.Empty()) return TRUE;
  SpanPainter painter(bm, brush, pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0}, fg, bg, clip.bounds.left,
                      clip.bounds.right);
  painter.FillRegion(clip);
  return TRUE;
}

// Fills the rectangle, clipped only to the bitmap, with PATCOPY (0xF0) of a solid brush whose
// colour is iColor taken as a pixel value.
ENGAPI BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  Bitmap bm;
  if (!BitmapOf(pso, &bm) || !prcl) return FALSE;
  RECTL r;
  if (!IntersectRect(&r, Ordered(*prcl), bm.Bounds())) return TRUE;
  EngineBrush solid;
  solid.color = iColor;
  solid.bpp = bm.bpp;
  SpanPainter painter(bm, &solid, POINTL{0, 0}, 0xF0, 0xF0, r.left, r.right);
  for (LONG y = r.top; y < r.bottom; ++y) painter.Span(y, r.left, r.right);
  return TRUE;
}
