// Operations: each drawing call in page coordinates, run against a target as the driver's
// hook (when the surface hooks it) or the engine's call, shifted and clipped to the target.
#include <winplat/gdi/gdi_print.h>
#include <winplat/gdi/gdi_render.h>
#include <winplat/gdi/engine_font.h>

#include <cmath>
#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

// Each MoveTo starts a new figure, even when the previous figure holds only its first point.
void Path::MoveTo(POINTFIX p) {
  figures.push_back(Figure{});
  figures.back().points.push_back(p);
}

void Path::LineTo(POINTFIX p) {
  // A line drawn with no figure, or after a closed one, starts a new figure. That figure begins at
  // the closed figure's first point, or at p itself when there is no figure.
  if (figures.empty() || figures.back().closed) MoveTo(figures.empty() ? p : figures.back().points.front());
  figures.back().points.push_back(p);
  // bezier holds one flag for each point after the first, so bezier[i-1] tells whether points[i]
  // belongs to a curve. BuildPath reads the flags that way.
  figures.back().bezier.push_back(false);
}

void Path::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  // With no open figure, the first control point becomes the new figure's start.
  if (figures.empty() || figures.back().closed) MoveTo(c1);
  for (POINTFIX p : {c1, c2, end}) {
    figures.back().points.push_back(p);
    figures.back().bezier.push_back(true);
  }
}

void Path::Close() {
  if (!figures.empty()) figures.back().closed = true;
}

// The low byte is the foreground ROP2 and the next byte is the background one. A transparent
// background uses R2_NOP, which leaves the background unchanged. Example: R2_COPYPEN opaque gives
// 13 | 13<<8 = 0x0D0D.
MIX MixOf(int rop2, bool transparentBackground) {
  return static_cast<MIX>(rop2 | ((transparentBackground ? R2_NOP : rop2) << 8));
}

// Only solid brushes, hatched brushes, and pattern brushes that carry a pattern fill in the
// description. Any other style, or a pattern brush without a pattern, returns it
// default-constructed.
BrushDesc DescribeBrush(const DeviceContext& dc, const std::shared_ptr<BrushObject>& brush) {
  BrushDesc d;
  if (!brush) return d;
  const LOGBRUSH& lb = brush->brush;
  // The stock DC brush takes its colour from the DC state, not from its LOGBRUSH.
  bool dcBrush = brush->stock && brush->handle == GetStockObject(DC_BRUSH);
  switch (lb.lbStyle) {
    case BS_SOLID:
      d.hollow = false;
      d.spec.kind = engine::BrushKind::Solid;
      d.spec.color = dcBrush ? dc.state.dcBrushColor : lb.lbColor;
      break;
    case BS_HATCHED:
      d.hollow = false;
      d.spec.kind = engine::BrushKind::Hatch;
      d.spec.color = lb.lbColor;
      d.spec.backColor = dc.state.bkColor;
      d.spec.hatch = static_cast<ULONG>(lb.lbHatch);
      // A hatch's gaps take the background colour unless the background mode is transparent.
      d.transparentBackground = dc.state.bkMode == TRANSPARENT;
      break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
      if (!brush->pattern) break;
      d.hollow = false;
      d.spec.kind = engine::BrushKind::Pattern;
      d.pattern = brush->pattern;
      d.spec.pattern = brush->pattern->surface;
      if (brush->monoPattern) {
        // A monochrome bitmap brush paints its 0 bits in the text colour, 1 bits in the background.
        d.spec.color = dc.state.textColor;
        d.spec.backColor = dc.state.bkColor;
      } else {
        d.spec.patternPalette = brush->pattern->palette;
      }
      break;
    default: break;
  }
  return d;
}

PenDesc DescribePen(const DeviceContext& dc) {
  PenDesc p;
  const auto& pen = dc.state.pen;
  // A missing pen or a PS_NULL style returns the default description unchanged.
  if (!pen || (pen->pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return p;
  p.hollow = false;
  bool dcPen = pen->stock && pen->handle == GetStockObject(DC_PEN);
  p.color = dcPen ? dc.state.dcPenColor : pen->pen.lopnColor;
  p.style = pen->pen.lopnStyle & PS_STYLE_MASK;
  // Widths of 1 or less become 0, the cosmetic pen. Larger widths are scaled by the DC's x scale
  // and rounded, and a result of 1 or less is cosmetic again. Example: width 3 at scale 0.4 gives
  // lround(1.2)=1, then 0.
  p.width = pen->pen.lopnWidth.x <= 1 ? 0 : static_cast<LONG>(std::lround(pen->pen.lopnWidth.x * dc.ScaleX()));
  if (p.width <= 1) p.width = 0;
  return p;
}

// Memory DCs draw into their selected bitmap, or into no surface when none is selected. Printer
// DCs draw into the device surface through the driver's hooks.
Target CurrentTarget(const DeviceContext& dc) {
  Target t;
  SIZE page = dc.PageSize();
  if (dc.kind == DcKind::Memory) {
    t.pso = dc.state.bitmap ? dc.state.bitmap->so : nullptr;
    t.limit = RECTL{0, 0, page.cx, page.cy};
    return t;
  }
  const PrintDevice& d = *dc.device;
  t.pso = d.pso;
  t.device = engine::FindDevice(d.hdev);
  t.hooks = d.hooks;
  if (d.inBand) {
    t.origin = d.bandOrigin;
    RECTL band{0, 0, d.bandSize.cx, d.bandSize.cy};
    // While banding, the origin is the band's position on the page, and the limit is the band
    // rectangle cut by the page moved into band coordinates. Example: a 2000x500 band at (0,1000)
    // on a 2000x1200 page gives a limit of (0,0,2000,200).
    RECTL pageInBand{-t.origin.x, -t.origin.y, page.cx - t.origin.x, page.cy - t.origin.y};
    if (!engine::IntersectRect(&t.limit, band, pageInBand)) t.limit = RECTL{0, 0, 0, 0};
  } else {
    t.limit = RECTL{0, 0, page.cx, page.cy};
  }
  return t;
}

namespace {

// Returns the driver entry only when the surface hooks this call. Otherwise it returns null, and
// callers fall back to the Eng function.
template <class F>
F Hook(const Target& t, FLONG flag, ULONG index) {
  if (!t.device || !(t.hooks & flag)) return nullptr;
  return t.device->Entry<F>(index);
}

// The operation's clip in the target's coordinates; null when nothing of it is visible.
struct Clip {
  CLIPOBJ* pco = nullptr;
  engine::Region region;
  // Moves the page-space clip into target coordinates and cuts it to the target's limit. An empty
  // result leaves pco null, which operations treat as nothing to draw.
  Clip(const Target& t, const engine::Region& clip) {
    region = engine::IntersectRegion(TranslateRegion(clip, -t.origin.x, -t.origin.y), t.limit);
    if (!region.Empty()) pco = engine::CreateClip(region);
  }
  ~Clip() {
    if (pco) EngDeleteClip(pco);
  }
};

// Owns the engine brush for one drawing call and deletes it on every return path.
struct Brush {
  BRUSHOBJ* pbo = nullptr;
  Brush(const engine::BrushSpec& spec, SURFOBJ* target) { pbo = engine::CreateBrush(spec, target); }
  ~Brush() {
    if (pbo) engine::DeleteBrush(pbo);
  }
};

// Holds the translation from a source palette to the target surface's palette for one call, and
// deletes it on exit.
struct Xlate {
  XLATEOBJ* pxlo = nullptr;
  Xlate(std::shared_ptr<engine::Palette> from, SURFOBJ* target) {
    pxlo = engine::CreateXlate(std::move(from), engine::SurfacePalette(target));
  }
  ~Xlate() {
    if (pxlo) engine::DeleteXlate(pxlo);
  }
};

PATHOBJ* BuildPath(const Path& p, POINTL origin) {
  engine::PathBuilder b;
  // FIX coordinates carry four fraction bits, so the whole-pixel origin is multiplied by 16.
  FIX ox = origin.x * 16, oy = origin.y * 16;
  auto shift = [&](POINTFIX q) { return POINTFIX{q.x - ox, q.y - oy}; };
  for (const auto& f : p.figures) {
    if (f.points.empty()) continue;
    POINTFIX first = shift(f.points[0]);
    b.MoveTo(first.x, first.y);
    for (size_t i = 1; i < f.points.size();) {
      // A curve segment needs three points. A flagged point with fewer than three points left is
      // drawn as a line instead.
      if (f.bezier[i - 1] && i + 2 < f.points.size()) {
        b.BezierTo(shift(f.points[i]), shift(f.points[i + 1]), shift(f.points[i + 2]));
        i += 3;
      } else {
        POINTFIX q = shift(f.points[i]);
        b.LineTo(q.x, q.y);
        ++i;
      }
    }
    if (f.closed) b.CloseFigure();
  }
  return b.Build();
}

RECTL Shift(const RECTL& r, POINTL o) { return RECTL{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y}; }

// Dash patterns for cosmetic pens, as alternating on and off lengths. count tells the caller how
// many entries to copy. Solid and other styles return none.
const FLOAT_LONG* CosmeticStyle(UINT style, ULONG* count) {
  static const FLOAT_LONG dash[] = {{.l = 18}, {.l = 6}};
  static const FLOAT_LONG dot[] = {{.l = 3}, {.l = 3}};
  static const FLOAT_LONG dashDot[] = {{.l = 9}, {.l = 6}, {.l = 3}, {.l = 6}};
  static const FLOAT_LONG dashDotDot[] = {{.l = 9}, {.l = 3}, {.l = 3}, {.l = 3}, {.l = 3}, {.l = 3}};
  switch (style) {
    case PS_DASH: *count = 2; return dash;
    case PS_DOT: *count = 2; return dot;
    case PS_DASHDOT: *count = 4; return dashDot;
    case PS_DASHDOTDOT: *count = 6; return dashDotDot;
    default: *count = 0; return nullptr;
  }
}

}  // namespace

Operation StrokeOperation(Path path, PenDesc pen, int rop2, POINTL brushOrg, engine::Region clip) {
  // The lambda keeps its own copies of the path, pen and clip, so it can be replayed once for each
  // band of a journalled page.
  return [path = std::move(path), pen, rop2, brushOrg, clip = std::move(clip)](const Target& t) -> bool {
    if (pen.hollow || path.Empty()) return true;
    Clip c(t, clip);
    if (!c.pco) return true;
    PATHOBJ* ppo = BuildPath(path, t.origin);
    engine::BrushSpec spec;
    spec.color = pen.color;
    Brush b(spec, t.pso);
    LINEATTRS la{};
    XFORMOBJ* pxo = nullptr;
    // The LINEATTRS points at this local array, which is sized for the longest pattern of six
    // entries.
    FLOAT_LONG styles[6];
    // Pens wider than one pixel are geometric, with round joins and caps and an identity
    // transform. Narrower pens are one-pixel cosmetic lines, styled when their style has a dash
    // pattern.
    if (pen.width > 1) {
      la.fl = LA_GEOMETRIC;
      la.iJoin = JOIN_ROUND;
      la.iEndCap = ENDCAP_ROUND;
      la.elWidth.e = static_cast<FLOATL>(pen.width);
      la.eMiterLimit = 10;
      pxo = engine::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
    } else {
      la.elWidth.l = 1;
      ULONG n = 0;
      if (const FLOAT_LONG* s = CosmeticStyle(pen.style, &n)) {
        std::memcpy(styles, s, n * sizeof(FLOAT_LONG));
        la.fl |= LA_STYLED;
        la.cstyle = n;
        la.pstyle = styles;
      }
    }
    // The brush origin is in page coordinates, so it moves into the band along with the target.
    POINTL org{brushOrg.x - t.origin.x, brushOrg.y - t.origin.y};
    MIX mix = MixOf(rop2, false);
    BOOL ok;
    if (auto f = Hook<PFN_DrvStrokePath>(t, HOOK_STROKEPATH, INDEX_DrvStrokePath))
      ok = f(t.pso, ppo, c.pco, pxo, b.pbo, &org, &la, mix);
    else
      ok = EngStrokePath(t.pso, ppo, c.pco, pxo, b.pbo, &org, &la, mix);
    if (pxo) engine::DeleteXform(pxo);
    engine::DeletePath(ppo);
    return ok != FALSE;
  };
}

Operation FillOperation(Path path, BrushDesc brush, int rop2, POINTL brushOrg, bool winding, engine::Region clip) {
  return [path = std::move(path), brush = std::move(brush), rop2, brushOrg, winding,
          clip = std::move(clip)](const Target& t) -> bool {
    if (brush.hollow || path.Empty()) return true;
    Clip c(t, clip);
    if (!c.pco) return true;
    PATHOBJ* ppo = BuildPath(path, t.origin);
    Brush b(brush.spec, t.pso);
    POINTL org{brushOrg.x - t.origin.x, brushOrg.y - t.origin.y};
    MIX mix = MixOf(rop2, brush.transparentBackground);
    FLONG options = winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    BOOL ok;
    if (auto f = Hook<PFN_DrvFillPath>(t, HOOK_FILLPATH, INDEX_DrvFillPath))
      ok = f(t.pso, ppo, c.pco, b.pbo, &org, mix, options);
    else
      ok = EngFillPath(t.pso, ppo, c.pco, b.pbo, &org, mix, options);
    engine::DeletePath(ppo);
    return ok != FALSE;
  };
}

Operation BltOperation(RECTL dest, std::shared_ptr<BitmapObject> source, POINTL sourcePoint,
                       std::shared_ptr<engine::Palette> sourcePalette, BrushDesc brush, POINTL brushOrg, DWORD rop3,
                       engine::Region clip) {
  // Captures everything by value. The copied shared pointers keep the source bitmap and palette
  // alive for every replay.
  return [=](const Target& t) -> bool {
    BYTE r3 = static_cast<BYTE>(rop3);
    if (ROP3_USES_PATTERN(r3) && brush.hollow) return true;  // a hollow brush paints nothing
    Clip c(t, clip);
    if (!c.pco) return true;
    RECTL d = Shift(dest, t.origin);
    POINTL sp = sourcePoint;
    SURFOBJ* src = ROP3_USES_SOURCE(r3) && source ? source->so : nullptr;
    // A ROP that reads a source fails when there is no source bitmap.
    if (ROP3_USES_SOURCE(r3) && !src) return false;
    std::optional<Xlate> x;
    if (src) x.emplace(sourcePalette ? sourcePalette : source->palette, t.pso);
    std::optional<Brush> b;
    if (ROP3_USES_PATTERN(r3)) b.emplace(brush.spec, t.pso);
    POINTL org{brushOrg.x - t.origin.x, brushOrg.y - t.origin.y};
    // The foreground and background ROPs are the same because no mask is passed.
    ROP4 rop4 = MAKEROP4_DDI(r3, r3);
    XLATEOBJ* pxlo = x ? x->pxlo : nullptr;
    BRUSHOBJ* pbo = b ? b->pbo : nullptr;
    // 0xCC is the ROP3 byte of SRCCOPY. A plain copy goes to DrvCopyBits when the surface hooks
    // it, ahead of DrvBitBlt.
    if (src && r3 == 0xCC)
      if (auto f = Hook<PFN_DrvCopyBits>(t, HOOK_COPYBITS, INDEX_DrvCopyBits)) return f(t.pso, src, c.pco, pxlo, &d, &sp);
    if (auto f = Hook<PFN_DrvBitBlt>(t, HOOK_BITBLT, INDEX_DrvBitBlt))
      return f(t.pso, src, nullptr, c.pco, pxlo, &d, src ? &sp : nullptr, nullptr, pbo, &org, rop4);
    return EngBitBlt(t.pso, src, nullptr, c.pco, pxlo, &d, src ? &sp : nullptr, nullptr, pbo, &org, rop4);
  };
}

Operation StretchOperation(RECTL dest, std::shared_ptr<BitmapObject> source, RECTL sourceRect,
                           std::shared_ptr<engine::Palette> sourcePalette, int stretchMode, POINTL brushOrg,
                           DWORD rop3, BrushDesc brush, engine::Region clip) {
  LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  LONG sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
  // A same-size, positive-extent stretch becomes a plain blit. Mirrored or scaled ones fall
  // through to stretching.
  if (dw == sw && dh == sh && dw > 0 && dh > 0)
    return BltOperation(dest, source, POINTL{sourceRect.left, sourceRect.top}, sourcePalette, brush, brushOrg, rop3,
                        clip);
  return [=](const Target& t) -> bool {
    BYTE r3 = static_cast<BYTE>(rop3);
    Clip c(t, clip);
    // A missing source draws nothing and reports success.
    if (!c.pco || !source) return true;
    RECTL d = Shift(dest, t.origin);
    RECTL s = sourceRect;
    POINTL htOrg{brushOrg.x - t.origin.x, brushOrg.y - t.origin.y};
    if (r3 == 0xCC) {
      Xlate x(sourcePalette ? sourcePalette : source->palette, t.pso);
      if (auto f = Hook<PFN_DrvStretchBlt>(t, HOOK_STRETCHBLT, INDEX_DrvStretchBlt))
        return f(t.pso, source->so, nullptr, c.pco, x.pxlo, nullptr, &htOrg, &d, &s, nullptr, stretchMode);
      return EngStretchBlt(t.pso, source->so, nullptr, c.pco, x.pxlo, nullptr, &htOrg, &d, &s, nullptr, stretchMode);
    }
    // Other operations: stretch the source to the destination's size first, then combine.
    RECTL o{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom)};
    auto tmp = MakeBitmap(o.right - o.left, o.bottom - o.top, source->bpp, source->palette, true);
    if (!tmp) return false;
    RECTL td{d.left - o.left, d.top - o.top, d.right - o.left, d.bottom - o.top};
    if (!EngStretchBlt(tmp->so, source->so, nullptr, nullptr, nullptr, nullptr, nullptr, &td, &s, nullptr, COLORONCOLOR))
      return false;
    // d and htOrg are already in target coordinates. The nested blit therefore runs with a zero
    // origin and a clip already moved by the band origin, so nothing is shifted twice.
    Target shifted = t;
    shifted.origin = POINTL{0, 0};
    engine::Region local = TranslateRegion(clip, -t.origin.x, -t.origin.y);
    return BltOperation(o, tmp, POINTL{0, 0}, sourcePalette, brush, htOrg, rop3, local)(shifted);
  };
}

Operation TextOperation(TextJob job, engine::Region clip) {
  return [job = std::move(job), clip = std::move(clip)](const Target& t) -> bool {
    Clip c(t, clip);
    if (!c.pco) return true;
    engine::TextRequest req;
    req.face = job.face;
    req.emHeight = job.emHeight;
    req.weight = job.weight;
    req.italic = job.italic;
    req.escapement = job.escapement;
    req.text = job.text;
    req.origin = POINTL{job.origin.x - t.origin.x, job.origin.y - t.origin.y};
    // An empty advance list is passed as null rather than as an empty array.
    req.dx = job.dx.empty() ? nullptr : job.dx.data();
    FONTOBJ* pfo = nullptr;
    // CreateStringObject also returns the font object through pfo. Only the string object is
    // deleted below.
    STROBJ* pstro = engine::CreateStringObject(req, &pfo);
    if (!pstro) return false;
    engine::BrushSpec fore;
    fore.color = job.color;
    Brush fb(fore, t.pso);
    std::optional<Brush> ob;
    RECTL opaque{};
    RECTL* prclOpaque = nullptr;
    // Opaque text fills either the given rectangle, moved into the target, or the string's own
    // background box.
    if (job.opaqueRect || job.opaque) {
      engine::BrushSpec back;
      back.color = job.bkColor;
      ob.emplace(back, t.pso);
      opaque = job.opaqueRect ? Shift(*job.opaqueRect, t.origin) : pstro->rclBkGround;
      prclOpaque = &opaque;
    }
    // The brush origin is the page's, moved into the band like every other operation's, so a
    // halftoned text colour keeps its screen across bands.
    POINTL org{-t.origin.x, -t.origin.y};
    MIX mix = MixOf(job.rop2, false);
    BOOL ok;
    if (auto f = Hook<PFN_DrvTextOut>(t, HOOK_TEXTOUT, INDEX_DrvTextOut))
      ok = f(t.pso, pstro, pfo, c.pco, nullptr, prclOpaque, fb.pbo, ob ? ob->pbo : nullptr, &org, mix);
    else
      ok = EngTextOut(t.pso, pstro, pfo, c.pco, nullptr, prclOpaque, fb.pbo, ob ? ob->pbo : nullptr, &org, mix);
    engine::DeleteStringObject(pstro);
    return ok != FALSE;
  };
}

}  // namespace winplat::gdi
