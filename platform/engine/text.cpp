// EngTextOut: opaque rectangle, glyph bitmaps through the fore brush, extra rectangles.
#include <winplat/gdi/engine_font.h>
#include <winplat/gdi/engine_raster.h>

#include <algorithm>
#include <cstring>

namespace winplat::engine {
namespace {

inline uint64_t LoadBE(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (56 - 8 * i);
  return v;
}

// Glyph rows fetched ahead of their ink.
const LONG kFetchAhead = 4;

// Solid glyph ink on a 1-bit target: OR the shifted glyph rows in for colour 1, clear them
// for colour 0. r is the part of the glyph (target coordinates) inside one clip rectangle.
void InkMono(const Bitmap& bm, const GLYPHBITS* gb, const uint8_t* aj, LONG gx, LONG gy, const RECTL& r, bool set) {
  size_t rb = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8;
  bool whole = r.left == gx && r.right == gx + gb->sizlBitmap.cx;
  size_t rowBytes = bm.RowBytes();
  for (LONG y = r.top; y < r.bottom; ++y) {
    const uint8_t* src = aj + static_cast<size_t>(y - gy) * rb;
    uint8_t* row = bm.Row(y);
    // A glyph's rows lie a whole band row apart, too far for the processor to see the pattern;
    // a large band waits for memory at every row unless they are fetched ahead.
    if (y + kFetchAhead < r.bottom) __builtin_prefetch(bm.Row(y + kFetchAhead) + (gx >> 3), 1);
    if (whole) {
      // Seven glyph bytes at a time fit one 64-bit word after the shift; neighbouring
      // words overlap by a byte, which OR and AND-NOT both tolerate.
      size_t sh = static_cast<size_t>(gx) & 7, b0 = static_cast<size_t>(gx) >> 3;
      for (size_t k = 0; k < rb; k += 7) {
        uint64_t v = LoadBE(src + k, std::min<size_t>(7, rb - k)) >> sh;
        if (!v) continue;
        uint8_t* d = row + b0 + k;
        size_t room = rowBytes - (b0 + k);
        if (room >= 8) {
          uint64_t w;
          std::memcpy(&w, d, 8);
          w = __builtin_bswap64(w);
          w = set ? (w | v) : (w & ~v);
          w = __builtin_bswap64(w);
          std::memcpy(d, &w, 8);
        } else {
          for (size_t i = 0; i < room; ++i) {
            uint8_t m = static_cast<uint8_t>(v >> (56 - 8 * i));
            d[i] = set ? (d[i] | m) : (d[i] & ~m);
          }
        }
      }
      continue;
    }
    thread_local std::vector<uint8_t> tmp;
    size_t b0 = static_cast<size_t>(r.left) >> 3, b1 = (static_cast<size_t>(r.right) + 7) >> 3;
    tmp.assign(b1 - b0 + 1, 0);
    CopyBits(tmp.data(), static_cast<size_t>(r.left) & 7, src, static_cast<size_t>(r.left - gx),
             static_cast<size_t>(r.right - r.left));
    for (size_t k = b0; k < b1; ++k) {
      uint8_t m = tmp[k - b0];
      row[k] = set ? (row[k] | m) : (row[k] & ~m);
    }
  }
}

}  // namespace
}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  Bitmap bm;
  if (!BitmapOf(pso, &bm) || !pstro) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL org = pptlOrg ? *pptlOrg : POINTL{0, 0};
  Region clip = EffectiveClip(pco, bm.Bounds());
  if (clip.Empty()) return TRUE;
  if (prclOpaque && pboOpaque) {
    const EngineBrush* ob = RealizeEngineBrush(pboOpaque, pso);
    if (!ob) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Region area = IntersectRegion(clip, Ordered(*prclOpaque));
    if (!area.Empty()) {
      SpanPainter painter(bm, ob, org, 0xF0, 0xF0, area.bounds.left, area.bounds.right);
      painter.FillRegion(area);
    }
  }
  uint8_t fg = Rop3FromRop2(mix & 0xFF);
  const EngineBrush* brush = nullptr;
  if (ROP3_USES_PATTERN(fg)) {
    brush = RealizeEngineBrush(pboFore, pso);
    if (!brush) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  // Glyphs: from the STROBJ's own array, or enumerated.
  std::vector<GLYPHPOS> gather;
  const GLYPHPOS* gp = pstro->pgp;
  ULONG count = pstro->cGlyphs;
  if (!gp) {
    STROBJ_vEnumStart(pstro);
    BOOL more;
    do {
      ULONG c = 0;
      GLYPHPOS* batch = nullptr;
      more = STROBJ_bEnum(pstro, &c, &batch);
      if (batch) gather.insert(gather.end(), batch, batch + c);
    } while (more);
    gp = gather.data();
    count = static_cast<ULONG>(gather.size());
  }
  bool monoFast = bm.bpp == 1 && (fg == 0xF0 && (!brush || brush->solid));
  bool setBits = monoFast && brush && (brush->color & 1);
  std::unique_ptr<PatternRows> rows;
  if (!monoFast) rows = std::make_unique<PatternRows>(bm, brush, org, clip.bounds.left, clip.bounds.right);
  std::vector<uint8_t> maskRow(monoFast ? 0 : bm.RowBytes() + 8);
  for (ULONG i = 0; i < count; ++i) {
    const GLYPHBITS* gb = gp[i].pgdf ? gp[i].pgdf->pgb : nullptr;
    if (!gb && pfo) {
      HGLYPH hg = gp[i].hg;
      PVOID data = nullptr;
      if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) && data) gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
    }
    if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) continue;
    const uint8_t* aj = reinterpret_cast<const uint8_t*>(gb) + offsetof(GLYPHBITS, aj);
    LONG gx = gp[i].ptl.x + gb->ptlOrigin.x, gy = gp[i].ptl.y + gb->ptlOrigin.y;
    RECTL box{gx, gy, gx + gb->sizlBitmap.cx, gy + gb->sizlBitmap.cy};
    RECTL vis;
    if (!IntersectRect(&vis, box, clip.bounds)) continue;
    size_t rb = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8;
    for (const Band& band : clip.bands) {
      if (band.bottom <= vis.top) continue;
      if (band.top >= vis.bottom) break;
      for (auto [x0, x1] : band.spans) {
        RECTL r{std::max(x0, vis.left), std::max(band.top, vis.top), std::min(x1, vis.right),
                std::min(band.bottom, vis.bottom)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        if (monoFast) {
          InkMono(bm, gb, aj, gx, gy, r, setBits);
          continue;
        }
        for (LONG y = r.top; y < r.bottom; ++y) {
          const uint8_t* src = aj + static_cast<size_t>(y - gy) * rb;
          if (bm.bpp == 1) {
            CopyBits(maskRow.data(), static_cast<size_t>(r.left), src, static_cast<size_t>(r.left - gx),
                     static_cast<size_t>(r.right - r.left));
          } else {
            for (LONG x = r.left; x < r.right; ++x)
              PutPixel(maskRow.data(), x, bm.bpp, GetPixel(src, x - gx, 1) ? 0xFFFFFFFF : 0);
          }
          ApplyRow(bm.Row(y), static_cast<size_t>(r.left) * bm.bpp, static_cast<size_t>(r.right) * bm.bpp, fg, 0xAA,
                   rows->Row(y), nullptr, maskRow.data());
        }
      }
    }
  }
  if (prclExtra) {
    // Underlines and strike-outs, up to the all-zero rectangle that ends the list.
    SpanPainter painter(bm, brush, org, fg, fg, clip.bounds.left, clip.bounds.right);
    for (int k = 0; k < 64; ++k) {
      const RECTL& e = prclExtra[k];
      if (!e.left && !e.top && !e.right && !e.bottom) break;
      Region part = IntersectRegion(clip, Ordered(e));
      painter.FillRegion(part);
    }
  }
  return TRUE;
}
