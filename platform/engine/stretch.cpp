// EngStretchBlt in its four modes (with mirroring, clipping and the source held inside its
// bitmap), EngStretchBltROP and EngTransparentBlt.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>

namespace winplat::engine {

namespace {

// For each destination column (or row) in the clip, the source range it covers and the
// source pixel it samples; -1 when that lies outside the source bitmap.
struct Axis {
  // Indexed by the destination offset from the clip bounds' left or top.
  std::vector<LONG> from, to, sample;
};

}  // namespace

// Maps every destination pixel in the clip to a source sample, then writes it per mode. Mask
// pixels with bit 0 are skipped (the mask is aligned to the source), and transparent mode skips
// raw values equal to transColor before translation.
BOOL StretchCore(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, POINTL* pptlHTOrg,
                 const RECTL& dstIn, const RECTL& srcIn, POINTL* pptlMask, ULONG iMode, bool transparent,
                 ULONG transColor) {
  Bitmap dst, src, msk;
  if (!BitmapOf(psoDest, &dst) || !BitmapOf(psoSrc, &src)) return FALSE;
  bool haveMask = psoMask != nullptr;
  if (haveMask && (!BitmapOf(psoMask, &msk) || msk.bpp != 1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An out-of-range mode falls back to COLORONCOLOR.
  if (iMode < BLACKONWHITE || iMode > HALFTONE) iMode = COLORONCOLOR;
  // Mirroring happens when exactly one rectangle is inverted; if both are inverted they cancel.
  bool mirrorX = (dstIn.right < dstIn.left) != (srcIn.right < srcIn.left);
  bool mirrorY = (dstIn.bottom < dstIn.top) != (srcIn.bottom < srcIn.top);
  RECTL d = Ordered(dstIn), s = Ordered(srcIn);
  int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
  int64_t sw = int64_t(s.right) - s.left, sh = int64_t(s.bottom) - s.top;
  // Zero-size rectangles draw nothing but still succeed.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
  RECTL limit;
  if (!IntersectRect(&limit, d, dst.Bounds())) return TRUE;
  Region clip = EffectiveClip(pco, limit);
  if (clip.Empty()) return TRUE;
  // Only the destination columns and rows inside the clip are mapped.
  const RECTL& cb = clip.bounds;
  // Destination index k covers source [sStart + k*sLen/dLen, sStart + (k+1)*sLen/dLen), at least
  // one pixel, and samples its centre. Example: dLen 4, sLen 2 gives samples 0, 0, 1, 1; dLen 2,
  // sLen 5 gives ranges [0,2) and [2,5) with samples 1 and 3.
  auto mapPart = [&](LONG dStart, LONG dLen, LONG c0, LONG c1, LONG sStart, LONG sLen, bool mirror, LONG sLimit) {
    Axis full;
    LONG n = c1 - c0;
    full.from.resize(n), full.to.resize(n), full.sample.resize(n);
    for (LONG i = 0; i < n; ++i) {
      int64_t k = c0 - dStart + i;
      if (mirror) k = dLen - 1 - k;
      int64_t lo = sStart + k * sLen / dLen, hi = sStart + (k + 1) * sLen / dLen;
      if (hi <= lo) hi = lo + 1;
      int64_t smp = sStart + ((2 * k + 1) * sLen) / (2 * int64_t(dLen));
      bool inside = smp >= 0 && smp < sLimit;
      lo = std::max<int64_t>(lo, 0);
      hi = std::min<int64_t>(hi, sLimit);
      // A sample outside the bitmap, or a range clipped away, marks the column or row to be
      // skipped.
      if (!inside || lo >= hi) lo = hi = 0, smp = -1;
      full.from[i] = LONG(lo), full.to[i] = LONG(hi), full.sample[i] = LONG(smp);
    }
    return full;
  };
  Axis ax = mapPart(d.left, LONG(dw), cb.left, cb.right, s.left, LONG(sw), mirrorX, src.width);
  Axis ay = mapPart(d.top, LONG(dh), cb.top, cb.bottom, s.top, LONG(sh), mirrorY, src.height);
  Translator xlate(pxlo, psoSrc, psoDest);
  ColorWriter writer(psoDest, dst, pptlHTOrg ? *pptlHTOrg : POINTL{0, 0});
  POINTL mp = pptlMask ? *pptlMask : POINTL{0, 0};
  for (const Band& band : clip.bands) {
    for (LONG y = band.top; y < band.bottom; ++y) {
      LONG yi = y - cb.top;
      LONG sy = ay.sample[yi];
      if (sy < 0) continue;
      uint8_t* drow = dst.Row(y);
      const uint8_t* srow = src.Row(sy);
      for (auto [x0, x1] : band.spans) {
        for (LONG x = x0; x < x1; ++x) {
          LONG xi = x - cb.left;
          LONG sx = ax.sample[xi];
          if (sx < 0) continue;
          if (haveMask) {
            // The mask is indexed by source offset from the source rectangle plus pptlMask;
            // out-of-range mask pixels count as 0.
            LONG mx = mp.x + (sx - s.left), my = mp.y + (sy - s.top);
            if (mx < 0 || my < 0 || mx >= msk.width || my >= msk.height || !GetPixel(msk.Row(my), mx, 1)) continue;
          }
          uint32_t raw = GetPixel(srow, sx, src.bpp);
          if (transparent) {
            // The key is compared with the untranslated source value.
            if (raw == transColor) continue;
            PutPixel(drow, x, dst.bpp, xlate(raw));
            continue;
          }
          if (iMode == COLORONCOLOR) {
            PutPixel(drow, x, dst.bpp, xlate(raw));
            continue;
          }
          LONG fx0 = ax.from[xi], fx1 = ax.to[xi], fy0 = ay.from[yi], fy1 = ay.to[yi];
          if (iMode == HALFTONE) {
            // A column or row that reaches here has from < to, so n is at least 1. Colors are
            // averaged in RGB with red in the low byte and dithered by position through the
            // writer.
            uint64_t r = 0, g = 0, b = 0, n = 0;
            for (LONG yy = fy0; yy < fy1; ++yy) {
              const uint8_t* row = src.Row(yy);
              for (LONG xx = fx0; xx < fx1; ++xx) {
                ULONG c = xlate.SourceRgb(GetPixel(row, xx, src.bpp));
                r += c & 0xFF, g += (c >> 8) & 0xFF, b += (c >> 16) & 0xFF, ++n;
              }
            }
            ULONG rgb = ULONG(r / n) | ULONG(g / n) << 8 | ULONG(b / n) << 16;
            PutPixel(drow, x, dst.bpp, writer.Pixel(rgb, x, y));
            continue;
          }
          // BLACKONWHITE keeps black by ANDing the pixels a shrink merges, WHITEONBLACK ORs them.
          uint32_t acc = iMode == BLACKONWHITE ? 0xFFFFFFFF : 0;
          for (LONG yy = fy0; yy < fy1; ++yy) {
            const uint8_t* row = src.Row(yy);
            for (LONG xx = fx0; xx < fx1; ++xx) {
              uint32_t v = xlate(GetPixel(row, xx, src.bpp));
              acc = iMode == BLACKONWHITE ? (acc & v) : (acc | v);
            }
          }
          PutPixel(drow, x, dst.bpp, acc);
        }
      }
    }
  }
  return TRUE;
}

}  // namespace winplat::engine

using namespace winplat::engine;

// The color-adjustment argument is ignored.
ENGAPI BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   COLORADJUSTMENT* /*pca*/, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                   POINTL* pptlMask, ULONG iMode) {
  if (!psoDest || !psoSrc || !prclDest || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return StretchCore(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, *prclDest, *prclSrc, pptlMask, iMode, false, 0);
}

// Always point-samples (COLORONCOLOR) with no mask or halftone origin.
ENGAPI BOOL APIENTRY EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                                       RECTL* prclSrc, ULONG iTransColor, ULONG /*ulReserved*/) {
  if (!psoDst || !psoSrc || !prclDst || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return StretchCore(psoDst, psoSrc, nullptr, pco, pxlo, nullptr, *prclDst, *prclSrc, nullptr, COLORONCOLOR, true,
                     iTransColor);
}

ENGAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                      POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  if (!psoDest || !psoSrc || !prclDest || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // 0xCCCC is source copy in both halves of the ROP4, so a plain stretch suffices.
  if ((rop4 & 0xFFFF) == 0xCCCC)
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
  // Stretch into a bitmap of the destination's format, then combine it under the ROP4.
  RECTL d = Ordered(*prclDest);
  Bitmap dst;
  if (!BitmapOf(psoDest, &dst)) return FALSE;
  RECTL vis;
  if (!IntersectRect(&vis, d, dst.Bounds())) return TRUE;
  // The temporary bitmap covers only the visible part of the destination, in the destination's
  // format and palette.
  HSURF tmp = reinterpret_cast<HSURF>(
      EngCreateBitmap(SIZEL{vis.right - vis.left, vis.bottom - vis.top}, 0, psoDest->iBitmapFormat, BMF_TOPDOWN, nullptr));
  if (!tmp) return FALSE;
  SURFOBJ* t = EngLockSurface(tmp);
  if (auto sp = SurfaceFromSurfObj(psoDest)) SetSurfacePalette(tmp, SurfacePalette(psoDest));
  // Shifting keeps the rectangle's orientation, so mirroring survives. The halftone origin moves
  // by the same amount, keeping the dither pattern aligned with the destination.
  RECTL shifted{prclDest->left - vis.left, prclDest->top - vis.top, prclDest->right - vis.left,
                prclDest->bottom - vis.top};
  POINTL org = pptlHTOrg ? POINTL{pptlHTOrg->x - vis.left, pptlHTOrg->y - vis.top} : POINTL{-vis.left, -vis.top};
  // The stretch itself runs unclipped and unmasked; clip, mask, brush and ROP4 apply in the
  // EngBitBlt from (0,0) of the temporary bitmap.
  BOOL ok = StretchCore(t, psoSrc, nullptr, nullptr, pxlo, &org, shifted, *prclSrc, nullptr, iMode, false, 0);
  POINTL zero{0, 0};
  if (ok) ok = EngBitBlt(psoDest, t, psoMask, pco, nullptr, &vis, &zero, pptlMask, pbo, pptlHTOrg, rop4);
  // Cleanup runs whether or not the blits succeeded.
  EngUnlockSurface(t);
  EngDeleteSurface(tmp);
  return ok;
}
