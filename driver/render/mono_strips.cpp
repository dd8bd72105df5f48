#include "render/mono_strips.h"

#include "render/engine_calls.h"
#include "render/pattern_blt.h"

ULONG ComputeBitmapStride(ULONG format, LONG width) {
  ULONG bits;
  switch (format) {
    case BMF_4BPP:
      bits = 4;
      break;
    case BMF_8BPP:
      bits = 8;
      break;
    case BMF_16BPP:
      bits = 16;
      break;
    case BMF_24BPP:
      bits = 24;
      break;
    case BMF_32BPP:
      bits = 32;
      break;
    default:
      bits = 1;
      break;
  }
  if (width <= 0) return 0;
  const unsigned long long stride = ((static_cast<unsigned long long>(width) * bits + 7) / 8 + 3) & ~3ull;
  return stride > 0xFFFFFFFFull ? 0 : static_cast<ULONG>(stride);
}

SURFOBJ* CreateLockedBitmap(const PDEV* pdev, HBITMAP* phbm, LONG width, LONG height, ULONG format, PVOID bits) {
  *phbm = nullptr;
  const ULONG stride = ComputeBitmapStride(format, width);
  if (!stride || height <= 0) return nullptr;
  HBITMAP hbm =
      EngCreateBitmap(SIZEL{width, height}, static_cast<LONG>(stride), format, BMF_TOPDOWN | BMF_NOZEROINIT, bits);
  if (!hbm) return nullptr;
  HSURF hsurf = reinterpret_cast<HSURF>(hbm);
  SURFOBJ* so = EngAssociateSurface(hsurf, pdev->Hdev, 0) ? EngLockSurface(hsurf) : nullptr;
  if (!so) {
    EngDeleteSurface(hsurf);
    return nullptr;
  }
  *phbm = hbm;
  return so;
}

LONG MonoStripHeight(LONG sourceWidth, LONG sourceHeight) {
  const ULONG stride = ComputeBitmapStride(BMF_1BPP, sourceWidth);
  LONG rows = stride ? static_cast<LONG>(MONO_STRIP_BYTES / stride) : 0;
  rows = rows == 0 ? 8 : (rows + 7) / 8 * 8;
  return rows < sourceHeight ? rows : sourceHeight;
}

BOOL BitBltViaMonoStrips(PDEV* pdev, SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                         const RECTL* prclDst, const RECTL* prclSrc, const POINTL* pptlMask, BRUSHOBJ* pbo,
                         const POINTL* pptlBrush, ROP4 rop4) {
  const RECTL dst = *prclDst, src = *prclSrc;
  const LONG srcWidth = src.right - src.left, srcHeight = src.bottom - src.top;
  // Nothing to halftone (and no row size to divide by).
  if (srcWidth <= 0 || srcHeight <= 0 || dst.right <= dst.left || dst.bottom <= dst.top) return TRUE;
  POINTL brushOrigin = pptlBrush ? *pptlBrush : POINTL{0, 0};

  CLIPOBJ* created = nullptr;
  CLIPOBJ saved{};
  if (!pco) {
    created = EngCreateClip();
    if (!created) return FALSE;
    created->iDComplexity = DC_TRIVIAL;
    pco = created;
  } else {
    saved = *pco;
  }
  auto restore = [&]() {
    if (created)
      EngDeleteClip(created);
    else
      *pco = saved;
  };
  if (pco->iDComplexity == DC_TRIVIAL) {
    pco->iDComplexity = DC_RECT;
    pco->rclBounds = dst;
  }
  const RECTL surface = {0, 0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy};
  RECTL drawable;
  if (!IntersectRectL(&drawable, &surface, &pco->rclBounds)) {
    restore();
    return TRUE;
  }

  const LONG stripRows = MonoStripHeight(srcWidth, srcHeight);
  HBITMAP hbm;
  SURFOBJ* strip = CreateLockedBitmap(pdev, &hbm, srcWidth, stripRows, BMF_1BPP, nullptr);
  if (!strip) {
    restore();
    return FALSE;
  }

  for (LONG srcTop = src.top, dstTop = dst.top; srcTop < src.bottom && dstTop < dst.bottom;
       srcTop += stripRows, dstTop += stripRows) {
    const LONG rows = src.bottom - srcTop < stripRows ? src.bottom - srcTop : stripRows;
    RECTL srcStrip = {src.left, srcTop, src.right, srcTop + rows};
    RECTL dstStrip = {dst.left, dstTop, dst.right, dstTop + rows < dst.bottom ? dstTop + rows : dst.bottom};
    if (!IntersectRectL(&pco->rclBounds, &drawable, &dstStrip)) continue;
    RECTL into = {0, 0, srcWidth, rows};
    POINTL corner = {dstStrip.left, dstStrip.top}, htOrigin;
    AdjustBrushOrigin(pdev, &htOrigin, &corner);
    if (!g_Engine.EngStretchBlt(strip, psoSrc, nullptr, nullptr, pxlo, nullptr, &htOrigin, &into, &srcStrip, nullptr,
                                HALFTONE))
      continue;
    // The mask belongs to the whole destination: each strip starts that far down in it.
    POINTL zero = {0, 0};
    POINTL maskPoint = pptlMask ? *pptlMask : zero;
    maskPoint.y += dstTop - dst.top;
    g_Engine.EngBitBlt(psoTrg, strip, psoMask, pco, nullptr, &dstStrip, &zero, psoMask ? &maskPoint : nullptr, pbo,
                       &brushOrigin, rop4);
  }

  EngUnlockSurface(strip);
  EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
  restore();
  return TRUE;
}
