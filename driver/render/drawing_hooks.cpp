// The drawing hooks of the device surface. Most hand the call to the engine on the band (or,
// while the watermark or overlay is being drawn, on the watermark surface) with brush and
// halftone origins that keep patterns and screens to the page whatever the band; colour
// sources are always halftoned, and pattern brushes under the pure pattern raster operations
// are drawn by the driver's own pattern fills.
#include <algorithm>

#include "render/brush.h"
#include "enable/ddi_entries.h"
#include "render/engine_calls.h"
#include "render/mono_strips.h"
#include "render/pattern_blt.h"
#include "enable/pdev.h"

namespace {

SURFOBJ* Target(const PDEV* pdev) {
  return pdev->DrawingWatermark && pdev->WatermarkSurfObj ? pdev->WatermarkSurfObj : pdev->BandSurfObj;
}

// The brush or halftone origin for the engine. GDI moves the origins it passes with the band,
// so they already line up with the page; only where none is passed does the page's origin,
// seen from the band, take its place (unless one band holds the whole page).
POINTL* BandOrigin(const PDEV* pdev, POINTL* origin, POINTL* out) {
  if (origin) return origin;
  if (pdev->noBanding) return nullptr;
  AdjustBrushOrigin(pdev, out, nullptr);
  return out;
}

LONG FloorMod(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

// The pattern fills count their origin the other way: the pattern position of the band's
// top-left pixel, modulo the pattern size.
POINTL PatternOrigin(const PDEV* pdev, const POINTL* origin, const REALIZED_BRUSH* brush) {
  POINTL out = {0, 0};
  const LONG w = brush->Width ? static_cast<LONG>(brush->Width) : 1;
  const LONG h = brush->Height ? static_cast<LONG>(brush->Height) : 1;
  if (origin)
    out = POINTL{FloorMod(-(origin->x % w), w), FloorMod(-(origin->y % h), h)};
  else if (!pdev->noBanding)
    out = POINTL{FloorMod(pdev->BandOriginX, w), FloorMod(pdev->BandOriginY, h)};
  return out;
}

bool IsOneBit(const SURFOBJ* pso) { return pso && pso->iBitmapFormat == BMF_1BPP; }

// The part of the source a colour blit reads: the destination's size from the source point,
// with a right or bottom edge past the source bitmap pulled back, the destination's with it.
void ClampToSource(const SURFOBJ* psoSrc, const RECTL* prclDest, const POINTL* pptlSrc, RECTL* dst, RECTL* src) {
  *dst = *prclDest;
  const POINTL at = pptlSrc ? *pptlSrc : POINTL{0, 0};
  *src = RECTL{at.x, at.y, at.x + (dst->right - dst->left), at.y + (dst->bottom - dst->top)};
  if (src->right > psoSrc->sizlBitmap.cx) {
    dst->right -= src->right - psoSrc->sizlBitmap.cx;
    src->right = psoSrc->sizlBitmap.cx;
  }
  if (src->bottom > psoSrc->sizlBitmap.cy) {
    dst->bottom -= src->bottom - psoSrc->sizlBitmap.cy;
    src->bottom = psoSrc->sizlBitmap.cy;
  }
}

// A stroke whose pixel bounds start at a rectangular clip's top-left corner and end on its
// right or bottom edge would lose its last column or row to the clip: a clip one pixel wider
// or taller, never past the band, lets it through. None when the caller's clip serves.
// The test is on the application's clip: where a band cuts it, the cut edge is the band's,
// and a path that merely starts or ends at a band edge must not widen the clip there, or the
// band would print what the whole page, drawn at once, keeps out.
CLIPOBJ* WidenedStrokeClip(const PDEV* pdev, const SURFOBJ* target, PATHOBJ* ppo, const CLIPOBJ* pco) {
  if (!pco || !ppo || !target || pco->iDComplexity != DC_RECT) return nullptr;
  RECTFX fx{};
  PATHOBJ_vGetBounds(ppo, &fx);
  LONG left = fx.xLeft >> 4, top = fx.yTop >> 4, right = fx.xRight >> 4, bottom = fx.yBottom >> 4;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  const RECTL& clip = pco->rclBounds;
  const bool banded = !pdev->noBanding && target == pdev->BandSurfObj;
  const bool cutLeft = banded && pdev->BandOriginX > 0 && clip.left <= 0;
  const bool cutTop = banded && pdev->BandOriginY > 0 && clip.top <= 0;
  if (cutLeft || cutTop || left != clip.left || top != clip.top) return nullptr;
  const LONG bandRight = banded && pdev->CurBandW ? static_cast<LONG>(pdev->CurBandW) : target->sizlBitmap.cx;
  const LONG bandBottom = banded && pdev->CurBandH ? static_cast<LONG>(pdev->CurBandH) : target->sizlBitmap.cy;
  RECTL widened = clip;
  if (right == clip.right && widened.right < std::min(bandRight, target->sizlBitmap.cx)) widened.right += 1;
  if (bottom == clip.bottom && widened.bottom < std::min(bandBottom, target->sizlBitmap.cy)) widened.bottom += 1;
  if (widened.right == clip.right && widened.bottom == clip.bottom) return nullptr;
  CLIPOBJ* made = EngCreateClip();
  if (!made) return nullptr;
  made->iDComplexity = DC_RECT;
  made->iFComplexity = FC_RECT;
  made->rclBounds = widened;
  return made;
}

// Whether the ROP4's foreground operation uses the pattern.
bool UsesPattern(ROP4 rop4) {
  const BYTE rop3 = static_cast<BYTE>(rop4 & 0xFF);
  return (rop3 >> 4) != (rop3 & 0x0F);
}

}  // namespace

BOOL APIENTRY DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev) return FALSE;
  POINTL org;
  return g_Engine.EngPaint(Target(pdev), pco, pbo, BandOrigin(pdev, pptlBrushOrg, &org), mix);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev) return FALSE;
  POINTL org;
  return g_Engine.EngFillPath(Target(pdev), ppo, pco, pbo, BandOrigin(pdev, pptlBrushOrg, &org), mix, flOptions);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev) return FALSE;
  POINTL org;
  return g_Engine.EngStrokeAndFillPath(Target(pdev), ppo, pco, pxo, pboStroke, plineattrs, pboFill,
                                       BandOrigin(pdev, pptlBrushOrg, &org), mixFill, flOptions);
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev) return FALSE;
  POINTL org;
  POINTL* origin = BandOrigin(pdev, pptlBrushOrg, &org);
  SURFOBJ* target = Target(pdev);
  CLIPOBJ* widened = WidenedStrokeClip(pdev, target, ppo, pco);
  BOOL ok = g_Engine.EngStrokePath(target, ppo, widened ? widened : pco, pxo, pbo, origin, plineattrs, mix);
  if (widened) EngDeleteClip(widened);
  return ok;
}

BOOL APIENTRY DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL* prclBounds, MIX mix) {
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev) return FALSE;
  return g_Engine.EngLineTo(pdev->BandSurfObj, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                         BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (pfo) pfo->flFontType &= ~static_cast<FLONG>(FO_SIM_BOLD | FO_DBCS_FONT);
  PDEV* pdev = ValidatePDEV(pso);
  if (!pdev) return FALSE;
  POINTL org;
  return g_Engine.EngTextOut(Target(pdev), pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque,
                             BandOrigin(pdev, pptlOrg, &org), mix);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                            ULONG iMode) {
  PDEV* pdev = ValidatePDEV(psoDest);
  if (!pdev) return FALSE;
  if (psoSrc && !IsOneBit(psoSrc)) iMode = HALFTONE;
  POINTL org;
  return g_Engine.EngStretchBlt(Target(pdev), psoSrc, psoMask, pco, pxlo, pca, BandOrigin(pdev, pptlHTOrg, &org),
                                prclDest, prclSrc, pptlMask, iMode);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  PDEV* pdev = ValidatePDEV(psoDest);
  if (!pdev) return FALSE;
  SURFOBJ* target = Target(pdev);
  if (!psoSrc || IsOneBit(psoSrc) || !prclDest)
    return g_Engine.EngCopyBits(target, psoSrc, pco, pxlo, prclDest, pptlSrc);
  RECTL dst, src;
  ClampToSource(psoSrc, prclDest, pptlSrc, &dst, &src);
  // The halftone screen keeps to the page, not to the band.
  POINTL org = {0, 0};
  POINTL* htOrigin = BandOrigin(pdev, nullptr, &org);
  return g_Engine.EngStretchBlt(target, psoSrc, nullptr, pco, pxlo, nullptr, htOrigin ? htOrigin : &org, &dst, &src,
                                nullptr, HALFTONE);
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  PDEV* pdev = ValidatePDEV(psoTrg);
  if (!pdev) return FALSE;
  POINTL org;

  if (psoSrc && !IsOneBit(psoSrc) && prclTrg) {
    RECTL dst, src;
    ClampToSource(psoSrc, prclTrg, pptlSrc, &dst, &src);
    const ULONG rop = rop4 & 0xFFFF;
    // A plain copy is a halftoning stretch; DrvStretchBlt moves its screen into band terms.
    if (rop == 0xCCCC || (rop == 0xCCAA && !psoMask))
      return DrvStretchBlt(psoTrg, psoSrc, nullptr, pco, pxlo, nullptr, nullptr, &dst, &src, nullptr, HALFTONE);
    // Everything else, a masked copy included, combines a halftoned copy of the source.
    return BitBltViaMonoStrips(pdev, Target(pdev), psoSrc, psoMask, pco, pxlo, &dst, &src, pptlMask, pbo,
                               BandOrigin(pdev, pptlBrush, &org), rop4);
  }

  if (!psoMask && pbo && pbo->iSolidColor == 0xFFFFFFFF && UsesPattern(rop4) && PatternBltHandles(rop4)) {
    auto* brush = static_cast<const REALIZED_BRUSH*>(pbo->pvRbrush ? pbo->pvRbrush : BRUSHOBJ_pvGetRbrush(pbo));
    if (brush) {
      POINTL brushOrigin = PatternOrigin(pdev, pptlBrush, brush);
      // Should the pattern fill fail (no memory for a complex clip's rectangles), the engine
      // draws the brush instead.
      if (PatternBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, &brushOrigin, rop4, brush))
        return TRUE;
    }
  }

  return g_Engine.EngBitBlt(Target(pdev), psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                            BandOrigin(pdev, pptlBrush, &org), rop4);
}

BOOL APIENTRY DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
                        ULONG iMode) {
  PDEV* pdev = ValidatePDEV(psoTrg);
  if (!pdev) return FALSE;
  POINTL org;
  return g_Engine.EngPlgBlt(pdev->BandSurfObj, psoSrc, psoMsk, pco, pxlo, pca, BandOrigin(pdev, pptlBrushOrg, &org),
                            pptfx, prcl, pptl, iMode);
}

BOOL APIENTRY DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  PDEV* pdev = ValidatePDEV(psoDest);
  if (!pdev) return FALSE;
  return g_Engine.EngAlphaBlend(pdev->BandSurfObj, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj);
}

BOOL APIENTRY DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  PDEV* pdev = ValidatePDEV(psoDest);
  if (!pdev) return FALSE;
  POINTL org;
  return g_Engine.EngGradientFill(pdev->BandSurfObj, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents,
                                  BandOrigin(pdev, pptlDitherOrg, &org), ulMode);
}

BOOL APIENTRY DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                                RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved) {
  PDEV* pdev = ValidatePDEV(psoDst);
  if (!pdev) return FALSE;
  return g_Engine.EngTransparentBlt(pdev->BandSurfObj, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved);
}

// GDI halftones every solid colour and hands over glyph bitmaps.
ULONG APIENTRY DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }
