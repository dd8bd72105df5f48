// EngAlphaBlend, EngGradientFill and EngPlgBlt: colour operations that work through RGB and
// reach a 1-bit target halftoned.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>
#include <cmath>

namespace winplat::engine {
namespace {

// Maps destination index i to the source pixel under its centre: srcStart + floor((2i+1)·srcLen /
// (2·dstLen)). Shrinking 4 to 2 gives 0,0,1,1. 64-bit products keep large lengths from
// overflowing.
LONG MapCoord(LONG i, LONG dstLen, LONG srcStart, LONG srcLen) {
  return static_cast<LONG>(srcStart + ((2 * int64_t(i) + 1) * srcLen) / (2 * int64_t(dstLen)));
}

}  // namespace
}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI BOOL APIENTRY EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                   RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  Bitmap dst, src;
  if (!prclDest || !prclSrc || !pBlendObj || !BitmapOf(psoDest, &dst) || !BitmapOf(psoSrc, &src)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL d = Ordered(*prclDest), s = Ordered(*prclSrc);
  LONG dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  // An empty or inverted-size rectangle, on either side, draws nothing and still succeeds.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
  RECTL limit;
  if (!IntersectRect(&limit, d, dst.Bounds())) return TRUE;
  Region clip = EffectiveClip(pco, limit);
  const BLENDFUNCTION bf = pBlendObj->BlendFunction;
  // Per-pixel alpha is used only for 32-bit sources with AC_SRC_ALPHA. Every other source is
  // blended with the constant alpha alone.
  bool perPixel = (bf.AlphaFormat & AC_SRC_ALPHA) && src.bpp == 32;
  Translator xlate(pxlo, psoSrc, psoDest);
  auto dstPal = SurfacePalette(psoDest);
  ColorWriter writer(psoDest, dst, POINTL{0, 0});
  uint32_t sca = bf.SourceConstantAlpha;
  for (const Band& band : clip.bands)
    for (LONG y = band.top; y < band.bottom; ++y) {
      LONG sy = MapCoord(y - d.top, dh, s.top, sh);
      if (sy < 0 || sy >= src.height) continue;
      for (auto [x0, x1] : band.spans)
        for (LONG x = x0; x < x1; ++x) {
          LONG sx = MapCoord(x - d.left, dw, s.left, sw);
          if (sx < 0 || sx >= src.width) continue;
          uint32_t raw = GetPixel(src.Row(sy), sx, src.bpp);
          // A per-pixel source is read as 0xAARRGGBB and repacked with red in the low byte,
          // matching the RGB layout ToRgb gives for the destination.
          ULONG sc = perPixel ? (((raw >> 16) & 0xFF) | (raw & 0xFF00) | ((raw & 0xFF) << 16)) : xlate.SourceRgb(raw);
          ULONG dc = dstPal->ToRgb(GetPixel(dst.Row(y), x, dst.bpp));
          // The effective alpha scales the pixel's alpha by the constant; pixel alpha 128 with
          // constant 255 gives 128.
          uint32_t sa = perPixel ? (raw >> 24) * sca / 255 : sca;
          ULONG out = 0;
          for (int c = 0; c < 3; ++c) {
            uint32_t sv = (sc >> (8 * c)) & 0xFF, dv = (dc >> (8 * c)) & 0xFF;
            // A per-pixel alpha source is premultiplied; a constant alpha scales the source.
            uint32_t v = perPixel ? (sv * sca / 255 + dv * (255 - sa) / 255) : (sv * sa + dv * (255 - sa)) / 255;
            out |= std::min<uint32_t>(v, 255) << (8 * c);
          }
          // ColorWriter turns the blended RGB into a target pixel value for this position.
          PutPixel(dst.Row(y), x, dst.bpp, writer.Pixel(out, x, y));
        }
    }
  return TRUE;
}

ENGAPI BOOL APIENTRY EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* /*pxlo*/, TRIVERTEX* pVertex,
                                     ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg,
                                     ULONG ulMode) {
  Bitmap dst;
  // Any mode above GRADIENT_FILL_TRIANGLE is rejected. A mode below it is treated as a rectangle
  // fill.
  if (!BitmapOf(psoDest, &dst) || !pVertex || !pMesh || ulMode > GRADIENT_FILL_TRIANGLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL limit = dst.Bounds();
  if (prclExtents && !IntersectRect(&limit, limit, Ordered(*prclExtents))) return TRUE;
  Region clip = EffectiveClip(pco, limit);
  if (clip.Empty()) return TRUE;
  ColorWriter writer(psoDest, dst, pptlDitherOrg ? *pptlDitherOrg : POINTL{0, 0});
  auto put = [&](LONG x, LONG y, double r, double g, double b) {
    // TRIVERTEX channels are 16-bit; dividing by 256 gives 8 bits, so 0xFF00 becomes 255.
    auto c8 = [](double v) { return static_cast<ULONG>(std::clamp(v / 256.0, 0.0, 255.0)); };
    PutPixel(dst.Row(y), x, dst.bpp, writer.Pixel(c8(r) | c8(g) << 8 | c8(b) << 16, x, y));
  };
  for (ULONG m = 0; m < nMesh; ++m) {
    if (ulMode != GRADIENT_FILL_TRIANGLE) {
      const GRADIENT_RECT& gr = static_cast<const GRADIENT_RECT*>(pMesh)[m];
      // Mesh entries whose vertex indices fall outside the vertex array are skipped; the rest are
      // still drawn.
      if (gr.UpperLeft >= nVertex || gr.LowerRight >= nVertex) continue;
      const TRIVERTEX &a = pVertex[gr.UpperLeft], &b = pVertex[gr.LowerRight];
      RECTL r = Ordered(RECTL{a.x, a.y, b.x, b.y});
      Region part = IntersectRegion(clip, r);
      bool horizontal = ulMode == GRADIENT_FILL_RECT_H;
      double len = horizontal ? double(b.x) - a.x : double(b.y) - a.y;
      for (const Band& band : part.bands)
        for (LONG y = band.top; y < band.bottom; ++y)
          for (auto [x0, x1] : band.spans)
            for (LONG x = x0; x < x1; ++x) {
              // t is taken at the pixel centre; from a.x=0 to b.x=4 the pixels get 0.125, 0.375,
              // 0.625 and 0.875. A zero-length rectangle uses a's colour throughout.
              double t = len == 0 ? 0 : ((horizontal ? x - a.x : y - a.y) + 0.5) / len;
              t = std::clamp(t, 0.0, 1.0);
              put(x, y, a.Red + (b.Red - a.Red) * t, a.Green + (b.Green - a.Green) * t, a.Blue + (b.Blue - a.Blue) * t);
            }
    } else {
      const GRADIENT_TRIANGLE& gt = static_cast<const GRADIENT_TRIANGLE*>(pMesh)[m];
      if (gt.Vertex1 >= nVertex || gt.Vertex2 >= nVertex || gt.Vertex3 >= nVertex) continue;
      const TRIVERTEX &a = pVertex[gt.Vertex1], &b = pVertex[gt.Vertex2], &c = pVertex[gt.Vertex3];
      double det = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
      // A zero determinant means the three vertices are collinear, so the triangle covers no area
      // and is skipped.
      if (det == 0) continue;
      // The bounding box is widened by one on the right and bottom so that pixels on the largest
      // vertex coordinates are tested.
      RECTL box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}) + 1,
                std::max({a.y, b.y, c.y}) + 1};
      Region part = IntersectRegion(clip, box);
      for (const Band& band : part.bands)
        for (LONG y = band.top; y < band.bottom; ++y)
          for (auto [x0, x1] : band.spans)
            for (LONG x = x0; x < x1; ++x) {
              // Barycentric weights from sub-triangle areas: l1 weights a, l2 weights b, and l3 is
              // the rest for c. A pixel is drawn only when all three are non-negative, which
              // includes the pixels exactly on edges.
              double l1 = ((double(b.x) - x) * (double(c.y) - y) - (double(c.x) - x) * (double(b.y) - y)) / det;
              double l2 = ((double(c.x) - x) * (double(a.y) - y) - (double(a.x) - x) * (double(c.y) - y)) / det;
              double l3 = 1 - l1 - l2;
              if (l1 < 0 || l2 < 0 || l3 < 0) continue;
              put(x, y, a.Red * l1 + b.Red * l2 + c.Red * l3, a.Green * l1 + b.Green * l2 + c.Green * l3,
                  a.Blue * l1 + b.Blue * l2 + c.Blue * l3);
            }
    }
  }
  return TRUE;
}

ENGAPI BOOL APIENTRY EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               COLORADJUSTMENT* /*pca*/, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl,
                               POINTL* pptl, ULONG iMode) {
  Bitmap dst, src, msk;
  if (!pptfx || !prcl || !BitmapOf(psoTrg, &dst) || !BitmapOf(psoSrc, &src) ||
      (psoMsk && (!BitmapOf(psoMsk, &msk) || msk.bpp != 1))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL s = Ordered(*prcl);
  double sw = double(s.right) - s.left, sh = double(s.bottom) - s.top;
  if (sw <= 0 || sh <= 0) return TRUE;
  // The parallelogram A (source top-left), B (top-right), C (bottom-left), in pixels.
  double ax = pptfx[0].x / 16.0, ay = pptfx[0].y / 16.0;
  double ux = (pptfx[1].x - double(pptfx[0].x)) / 16.0, uy = (pptfx[1].y - double(pptfx[0].y)) / 16.0;
  double vx = (pptfx[2].x - double(pptfx[0].x)) / 16.0, vy = (pptfx[2].y - double(pptfx[0].y)) / 16.0;
  double det = ux * vy - uy * vx;
  if (std::abs(det) < 1e-12) return TRUE;
  // D, the fourth corner, is A+u+v; the destination box spans all four corners, and the clamp
  // keeps it within LONG.
  double dx4 = ax + ux + vx;
  double dy4 = ay + uy + vy;
  auto clampL = [](double v) { return static_cast<LONG>(std::clamp(v, -1e9, 1e9)); };
  RECTL box{clampL(std::floor(std::min({ax, ax + ux, ax + vx, dx4}))), clampL(std::floor(std::min({ay, ay + uy, ay + vy, dy4}))),
            clampL(std::ceil(std::max({ax, ax + ux, ax + vx, dx4})) + 1), clampL(std::ceil(std::max({ay, ay + uy, ay + vy, dy4})) + 1)};
  RECTL limit;
  if (!IntersectRect(&limit, box, dst.Bounds())) return TRUE;
  Region clip = EffectiveClip(pco, limit);
  Translator xlate(pxlo, psoSrc, psoTrg);
  ColorWriter writer(psoTrg, dst, pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0});
  POINTL mp = pptl ? *pptl : POINTL{0, 0};
  for (const Band& band : clip.bands)
    for (LONG y = band.top; y < band.bottom; ++y)
      for (auto [x0, x1] : band.spans)
        for (LONG x = x0; x < x1; ++x) {
          // Pixel centres, so quarter turns map pixels onto pixels exactly.
          double px = x + 0.5 - ax, py = y + 0.5 - ay;
          // Solves p = u·(ux,uy) + v·(vx,vy) by Cramer's rule. With A=(0,0), B=(4,0), C=(0,2) and
          // a 4×2 source, pixel (1,0) has centre (1.5,0.5), so u=0.375 and v=0.25, giving source
          // (1,0).
          double u = (px * vy - py * vx) / det, v = (ux * py - uy * px) / det;
          if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
          LONG sx = s.left + static_cast<LONG>(u * sw), sy = s.top + static_cast<LONG>(v * sh);
          if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
          if (psoMsk) {
            // The mask is read at the same offset from pptl as the source pixel is from the source
            // rectangle's corner. Mask pixels outside the mask, or equal to 0, leave the target
            // unchanged.
            LONG mx = mp.x + sx - s.left, my = mp.y + sy - s.top;
            if (mx < 0 || my < 0 || mx >= msk.width || my >= msk.height || !GetPixel(msk.Row(my), mx, 1)) continue;
          }
          uint32_t raw = GetPixel(src.Row(sy), sx, src.bpp);
          // HALFTONE goes through RGB and the ColorWriter. Other modes translate the source value
          // straight to a target pixel.
          uint32_t out = iMode == HALFTONE ? writer.Pixel(xlate.SourceRgb(raw), x, y) : xlate(raw);
          PutPixel(dst.Row(y), x, dst.bpp, out);
        }
  return TRUE;
}
