// Brushes: the BRUSHOBJ records GDI hands to drivers, the driver's realisation through
// DrvRealizeBrush, and the engine's own realisation as tiles of target pixels.
#include <winplat/gdi/engine_raster.h>

#include <map>
#include <numeric>

namespace winplat::engine {

namespace {

// Standard 8 x 8 hatches, one byte per row, a set bit marks the hatch line.
const uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Remainder that is never negative, so tiles repeat the same way left of the origin; Mod(-3, 8) is
// 5.
LONG Mod(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

struct BrushObject {
  // The record handed to GDI and drivers; its address is the registry key that leads back to this
  // object.
  BRUSHOBJ bo{};
  BrushSpec spec;
  ULONG rgb = 0;
  bool halftone = false;
  // Each of these indices is written directly as a tile pixel by RealizeTile.
  std::vector<ULONG> driverDither;  // DCR_DRIVER indices, cxDither x cyDither
  SURFOBJ* target = nullptr;
  std::shared_ptr<Device> device;
  // Blocks from BRUSHOBJ_pvAllocRbrush; they are owned here and freed with the brush.
  std::vector<std::unique_ptr<uint8_t[]>> allocations;
  bool driverTried = false;
  // Cached engine realisation, valid for targets whose format equals engineFormat.
  std::unique_ptr<EngineBrush> engine;
  ULONG engineFormat = 0;
};

std::mutex g_brushMutex;
// Every brush made by CreateBrush, keyed by its BRUSHOBJ address; lookups and changes take
// g_brushMutex.
std::map<const BRUSHOBJ*, std::unique_ptr<BrushObject>>& Brushes() {
  static std::map<const BRUSHOBJ*, std::unique_ptr<BrushObject>> m;
  return m;
}
BrushObject* FindBrush(const BRUSHOBJ* pbo) {
  std::lock_guard lock(g_brushMutex);
  auto it = Brushes().find(pbo);
  return it == Brushes().end() ? nullptr : it->second.get();
}

// A missing target, or a format with no known depth, is treated as 1 bit per pixel.
int BppOfTarget(const SURFOBJ* target) {
  int bpp = target ? BitsPerPixel(target->iBitmapFormat) : 0;
  return bpp ? bpp : 1;
}

// Depths other than 1, 4, 8, 16 and 24 map to 32-bit.
ULONG FormatOfBpp(int bpp) {
  switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    default: return BMF_32BPP;
  }
}

// A w x h tile in the target's format, laid out with 4-byte aligned rows.
std::unique_ptr<EngineBrush> NewTile(LONG w, LONG h, int bpp) {
  // Rows are rounded up to whole 32-bit words: width 8 at 4 bpp needs 4 bytes, and width 3 at 24
  // bpp needs 72 bits, which rounds to 12 bytes. The bits start zeroed.
  auto e = std::make_unique<EngineBrush>();
  e->solid = false;
  e->width = w;
  e->height = h;
  e->bpp = bpp;
  e->stride = static_cast<LONG>(((static_cast<size_t>(w) * bpp + 31) / 32) * 4);
  e->bits.assign(static_cast<size_t>(e->stride) * h, 0);
  return e;
}

// The halftone tile of a colour on a target of bpp bits.
std::unique_ptr<EngineBrush> HalftoneTile(ULONG rgb, const Screen& screen, const Palette& pal, int bpp) {
  // On 1-bit targets the colour's grey is compared with the screen threshold at each cell. Deeper
  // targets threshold each channel on its own to 0 or 0xFF, so a red of 200 against a threshold of
  // 128 gives full red, and the palette then picks the nearest pixel.
  auto e = NewTile(screen.width, screen.height, bpp);
  uint8_t grey = GreyOf(rgb);
  uint32_t black = pal.FromRgb(0), white = pal.FromRgb(0xFFFFFF);
  for (LONG y = 0; y < e->height; ++y) {
    uint8_t* row = e->bits.data() + static_cast<size_t>(y) * e->stride;
    for (LONG x = 0; x < e->width; ++x) {
      uint8_t t = screen.At(x, y);
      uint32_t v;
      if (bpp == 1) {
        v = grey >= t ? white : black;
      } else {
        ULONG r = (rgb & 0xFF) >= t ? 0xFF : 0, g = ((rgb >> 8) & 0xFF) >= t ? 0xFF : 0,
              b = ((rgb >> 16) & 0xFF) >= t ? 0xFF : 0;
        v = pal.FromRgb(r | g << 8 | b << 16);
      }
      PutPixel(row, x, bpp, v);
    }
  }
  return e;
}

// A tile whose pixels are all one value draws as that solid value (black or white
// halftones, one-colour patterns), which takes the fast fill and text paths.
std::unique_ptr<EngineBrush> Uniform(std::unique_ptr<EngineBrush> e) {
  // Masked tiles are left alone, because their mask still decides which pixels are drawn.
  if (!e || e->solid || !e->mask.empty()) return e;
  uint32_t first = GetPixel(e->bits.data(), 0, e->bpp);
  for (LONG y = 0; y < e->height; ++y)
    for (LONG x = 0; x < e->width; ++x)
      if (GetPixel(e->bits.data() + static_cast<size_t>(y) * e->stride, x, e->bpp) != first) return e;
  auto solid = std::make_unique<EngineBrush>();
  solid->bpp = e->bpp;
  solid->color = first;
  return solid;
}

std::unique_ptr<EngineBrush> RealizeTile(BrushObject* b, const SURFOBJ* target) {
  int bpp = BppOfTarget(target);
  auto pal = SurfacePalette(target);
  // Order of precedence: a halftone colour first, then driver-dithered indices, and only then the
  // brush kind.
  if (b->halftone) return HalftoneTile(b->rgb, *DeviceScreen(b->device.get()), *pal, bpp);
  if (!b->driverDither.empty()) {
    LONG w = b->device->devInfo.cxDither, h = b->device->devInfo.cyDither;
    auto e = NewTile(w, h, bpp);
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x)
        PutPixel(e->bits.data() + static_cast<size_t>(y) * e->stride, x, bpp, b->driverDither[y * w + x]);
    return e;
  }
  switch (b->spec.kind) {
    case BrushKind::Solid: {
      auto e = std::make_unique<EngineBrush>();
      e->solid = true;
      e->bpp = bpp;
      e->color = b->bo.iSolidColor;
      return e;
    }
    case BrushKind::Hatch: {
      auto e = NewTile(8, 8, bpp);
      uint32_t fore = pal->FromRgb(b->spec.color), back = pal->FromRgb(b->spec.backColor);
      // One mask byte per row, padded to 4-byte rows. Set bits are the hatch lines, and the
      // leftmost pixel is the byte's top bit.
      e->mask.assign(8 * 4, 0);
      // Hatch styles past the last table entry fall back to the first one.
      const uint8_t* rows = kHatches[b->spec.hatch < 6 ? b->spec.hatch : 0];
      for (LONG y = 0; y < 8; ++y) {
        e->mask[y * 4] = rows[y];
        for (LONG x = 0; x < 8; ++x)
          PutPixel(e->bits.data() + y * e->stride, x, bpp, (rows[y] & (0x80 >> x)) ? fore : back);
      }
      return e;
    }
    case BrushKind::Pattern: {
      auto ps = FindSurface(b->spec.pattern);
      Bitmap pb;
      if (!ps || !BitmapOf(&ps->so, &pb)) return nullptr;
      auto srcPal = b->spec.patternPalette;
      if (!srcPal && pb.bpp == 1) {
        // A 1-bit pattern with no palette of its own draws 0 bits in the brush colour and 1 bits
        // in the background colour.
        ULONG two[2] = {b->spec.color, b->spec.backColor};
        srcPal = MakePalette(PAL_INDEXED, 2, two, 0, 0, 0);
      }
      if (!srcPal) srcPal = DefaultPalette(pb.format);
      XLATEOBJ* xo = CreateXlate(srcPal, pal);
      auto e = NewTile(pb.width, pb.height, bpp);
      Translator t(xo, &ps->so, target);
      Bitmap tile{e->bits.data(), e->stride, e->width, e->height, bpp, FormatOfBpp(bpp)};
      for (LONG y = 0; y < pb.height; ++y) ConvertRow(pb, y, 0, tile, 0, pb.width, t, tile.Row(y));
      DeleteXlate(xo);
      return e;
    }
  }
  return nullptr;
}

// The pattern handed to DrvRealizeBrush, with its translation to the target.
struct DriverPattern {
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  XLATEOBJ* xlate = nullptr;
  // 6 lies past the six hatch indices of kHatches; it is what DrvRealizeBrush receives unless a
  // hatch sets it.
  ULONG hatch = 6;
  // Releases whatever was made: the lock, any surface this object created, and the translation.
  ~DriverPattern() {
    if (so) EngUnlockSurface(so);
    if (surface) EngDeleteSurface(surface);
    if (xlate) DeleteXlate(xlate);
  }
};

bool MakeDriverPattern(BrushObject* b, DriverPattern* out) {
  auto targetPal = SurfacePalette(b->target);
  if (b->spec.kind == BrushKind::Hatch && !b->halftone) {
    // The hatch as a monochrome pattern: 0 bits are the lines (foreground), 1 bits background.
    out->surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
    if (!out->surface) return false;
    out->so = EngLockSurface(out->surface);
    const uint8_t* rows = kHatches[b->spec.hatch < 6 ? b->spec.hatch : 0];
    for (int y = 0; y < 8; ++y) static_cast<uint8_t*>(out->so->pvScan0)[y * 4] = static_cast<uint8_t>(~rows[y]);
    ULONG two[2] = {b->spec.color, b->spec.backColor};
    out->xlate = CreateXlate(MakePalette(PAL_INDEXED, 2, two, 0, 0, 0), targetPal);
    out->hatch = b->spec.hatch;
    return true;
  }
  if (b->spec.kind == BrushKind::Pattern && !b->halftone) {
    auto ps = FindSurface(b->spec.pattern);
    if (!ps) return false;
    // The pattern surface belongs to the brush, so only a lock is taken; with no surface set here,
    // the destructor unlocks it without deleting it.
    out->so = EngLockSurface(b->spec.pattern);
    auto srcPal = b->spec.patternPalette;
    if (!srcPal && BitsPerPixel(ps->so.iBitmapFormat) == 1) {
      ULONG two[2] = {b->spec.color, b->spec.backColor};
      srcPal = MakePalette(PAL_INDEXED, 2, two, 0, 0, 0);
    }
    if (!srcPal) srcPal = DefaultPalette(ps->so.iBitmapFormat);
    out->xlate = CreateXlate(srcPal, targetPal);
    return true;
  }
  // Halftone and driver-dithered colours: the engine's tile in the target format.
  auto tile = RealizeTile(b, b->target);
  const EngineBrush* e = tile.get();
  // A tile that realises as solid has no pattern to hand over, so the driver is not called for it.
  if (!e || e->solid) return false;
  out->surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{e->width, e->height}, e->stride,
                                                         b->target->iBitmapFormat, BMF_TOPDOWN, nullptr));
  if (!out->surface) return false;
  out->so = EngLockSurface(out->surface);
  std::memcpy(out->so->pvBits, e->bits.data(), e->bits.size());
  // The tile is already in target pixels, so the translation runs from the target palette to
  // itself.
  out->xlate = CreateXlate(targetPal, targetPal);
  return true;
}

std::unique_ptr<EngineBrush> Realize(BrushObject* b, const SURFOBJ* target) { return Uniform(RealizeTile(b, target)); }

}  // namespace

BRUSHOBJ* CreateBrush(const BrushSpec& spec, SURFOBJ* target) {
  auto b = std::make_unique<BrushObject>();
  b->spec = spec;
  b->target = target;
  b->device = SurfaceDevice(target);
  b->rgb = spec.color & 0xFFFFFF;
  // 0xFFFFFFFF marks a brush that is not a solid colour. A solid brush keeps a palette index here
  // unless the driver's dithering replaces it.
  b->bo.iSolidColor = 0xFFFFFFFF;
  if (spec.kind == BrushKind::Solid) {
    auto pal = SurfacePalette(target);
    b->bo.iSolidColor = pal->FromRgb(b->rgb);
    auto dither = b->device ? b->device->Entry<PFN_DrvDitherColor>(INDEX_DrvDitherColor) : nullptr;
    if (dither) {
      ULONG cx = b->device->devInfo.cxDither, cy = b->device->devInfo.cyDither;
      // At least one cell is allocated, so the driver has somewhere to write even when the dither
      // size is zero.
      std::vector<ULONG> cells(std::max<size_t>(1, static_cast<size_t>(cx) * cy), 0);
      ULONG mode = BppOfTarget(target) == 1 ? DM_MONOCHROME : DM_DEFAULT;
      switch (dither(b->device->dhpdev, mode, b->rgb, cells.data())) {
        case DCR_HALFTONE:
          b->halftone = true;
          b->bo.iSolidColor = 0xFFFFFFFF;
          break;
        case DCR_DRIVER:
          // Driver dither cells are used only for sizes from 1 to 256 on each axis. Otherwise the
          // brush stays a plain solid colour.
          if (cx && cy && cx <= 256 && cy <= 256) {
            b->driverDither = std::move(cells);
            b->bo.iSolidColor = 0xFFFFFFFF;
          }
          break;
        default: break;
      }
    }
  }
  // The BrushObject sits on the heap, so the address of its bo stays valid as the map key after
  // the move.
  BRUSHOBJ* p = &b->bo;
  std::lock_guard lock(g_brushMutex);
  Brushes()[p] = std::move(b);
  return p;
}

void DeleteBrush(BRUSHOBJ* pbo) {
  // Declared before the lock, so the brush and its allocations are destroyed after the mutex is
  // released.
  std::unique_ptr<BrushObject> gone;
  std::lock_guard lock(g_brushMutex);
  auto it = Brushes().find(pbo);
  if (it == Brushes().end()) return;
  gone = std::move(it->second);
  Brushes().erase(it);
}

const EngineBrush* RealizeEngineBrush(BRUSHOBJ* pbo, const SURFOBJ* target) {
  if (!pbo) return nullptr;
  BrushObject* b = FindBrush(pbo);
  if (!b) {
    // A brush record the driver made itself: only a solid colour can be drawn.
    if (pbo->iSolidColor == 0xFFFFFFFF) return nullptr;
    // One brush per thread, overwritten on every call, so the returned pointer holds only until
    // this thread's next call.
    thread_local EngineBrush solid;
    solid = EngineBrush{};
    solid.color = pbo->iSolidColor;
    solid.bpp = BppOfTarget(target);
    return &solid;
  }
  // Realises again when nothing is cached, when the target format changed, or when a cached solid
  // colour differs from the record's current iSolidColor.
  if (!b->engine || b->engineFormat != target->iBitmapFormat ||
      (b->engine->solid && pbo->iSolidColor != 0xFFFFFFFF && b->engine->color != pbo->iSolidColor)) {
    b->engine = Realize(b, target);
    b->engineFormat = target->iBitmapFormat;
  }
  return b->engine.get();
}

// ---- Pattern rows --------------------------------------------------------------------------
PatternRows::PatternRows(const Bitmap& bm, const EngineBrush* brush, POINTL origin, LONG x0, LONG x1)
    : bm_(bm), brush_(brush), org_(origin) {
  x0 = std::max<LONG>(0, x0);
  x1 = std::min<LONG>(bm.width, x1);
  if (x1 <= x0) x1 = x0;
  // The byte range that covers pixels x0 through x1: at 4 bpp, pixels 3 to 10 take bytes 1 to 5.
  b0_ = (static_cast<size_t>(x0) * bm.bpp) / 8;
  b1_ = (static_cast<size_t>(x1) * bm.bpp + 7) / 8;
  // One cached row per tile row; a solid brush needs a single row.
  LONG h = brush && !brush->solid ? brush->height : 1;
  rows_.resize(h);
  if (brush && !brush->mask.empty()) masks_.resize(h);
}

void PatternRows::Build(std::vector<uint8_t>* out, const uint8_t* tile, LONG stride, int tileBpp, bool expandMask) {
  (void)stride;
  // Bytes before b0_ stay zero. Only the byte range is written, plus the slack that ApplyRow may
  // touch.
  out->assign(b1_ + 8, 0);
  if (b1_ <= b0_) return;
  int bpp = bm_.bpp;
  LONG w = brush_->solid ? 1 : brush_->width;
  // The tile repeats on whole bytes every lcm(width·bpp, 8) bits. Width 8 at 1 bpp repeats every
  // byte; width 3 at 1 bpp repeats every 3 bytes (24 pixels). Only the first period is built pixel
  // by pixel, and the rest is copied bytewise.
  size_t periodBits = std::lcm(static_cast<size_t>(w) * bpp, size_t(8));
  size_t periodBytes = periodBits / 8;
  LONG periodPx = static_cast<LONG>(periodBits / bpp);
  // Building starts at the first pixel of byte b0_, so the copied period stays aligned to bytes.
  LONG px0 = static_cast<LONG>(b0_ * 8 / bpp);
  LONG pxEnd = static_cast<LONG>(b1_ * 8 / bpp);
  LONG stop = std::min(pxEnd, px0 + periodPx);
  uint8_t* row = out->data();
  for (LONG x = px0; x < stop; ++x) {
    uint32_t v;
    if (brush_->solid) {
      v = brush_->color;
    } else {
      LONG tx = Mod(x - org_.x, w);
      v = GetPixel(tile, tx, tileBpp);
      // Mask bits become whole pixels of ones or zeros at the target depth, matching how ApplyRow
      // selects fg or bg.
      if (expandMask) v = v ? 0xFFFFFFFF : 0;
    }
    PutPixel(row, x, bpp, v);
  }
  for (size_t i = b0_ + periodBytes; i < b1_; ++i) row[i] = row[i - periodBytes];
}

const uint8_t* PatternRows::Row(LONG y) {
  if (!brush_) return nullptr;
  LONG h = static_cast<LONG>(rows_.size());
  // Rows repeat relative to the brush origin and are built on first use.
  LONG py = h == 1 ? 0 : Mod(y - org_.y, h);
  std::vector<uint8_t>& r = rows_[py];
  if (r.empty()) {
    const uint8_t* tile = brush_->solid ? nullptr : brush_->bits.data() + static_cast<size_t>(py) * brush_->stride;
    Build(&r, tile, brush_->stride, brush_->bpp, false);
  }
  return r.data();
}

const uint8_t* PatternRows::MaskRow(LONG y) {
  if (masks_.empty()) return nullptr;
  LONG h = static_cast<LONG>(masks_.size());
  LONG py = Mod(y - org_.y, h);
  std::vector<uint8_t>& r = masks_[py];
  if (r.empty()) {
    // Mask rows are 1-bit and padded to 4 bytes, which matches the 8·4 mask laid out for hatches.
    LONG mstride = static_cast<LONG>(((brush_->width + 31) / 32) * 4);
    Build(&r, brush_->mask.data() + static_cast<size_t>(py) * mstride, mstride, 1, true);
  }
  return r.data();
}

// ---- Span painting -------------------------------------------------------------------------
SpanPainter::SpanPainter(const Bitmap& bm, const EngineBrush* brush, POINTL origin, uint8_t fg, uint8_t bg, LONG x0,
                         LONG x1)
    : bm_(bm), rows_(bm, brush, origin, x0, x1 < 0 ? bm.width : x1), fg_(fg), bg_(bg) {
  // An x1 below zero means up to the bitmap's right edge.
  usesPattern_ = ROP3_USES_PATTERN(fg) || ROP3_USES_PATTERN(bg);
  // A byte fill is possible only without a mask. The target must be 1 or 8 bpp, where one byte
  // value equals the pixel, or the ROP must be 0x00 or 0xFF, which ignore the colour. On 1-bit
  // targets the colour's low bit is repeated across the byte.
  if (fg == bg && (bm.bpp == 1 || bm.bpp == 8 || fg == 0x00 || fg == 0xFF)) {
    bool solid = !brush || brush->solid;
    uint32_t c = brush ? brush->color : 0;
    uint8_t pv = bm.bpp == 1 ? ((c & 1) ? 0xFF : 0x00) : static_cast<uint8_t>(c);
    if (fg == 0x00) fastFill_ = 0x00;
    else if (fg == 0xFF) fastFill_ = 0xFF;
    else if (fg == 0xF0 && solid) fastFill_ = pv;
    else if (fg == 0x0F && solid) fastFill_ = static_cast<uint8_t>(~pv);
  }
}

void SpanPainter::Span(LONG y, LONG x0, LONG x1) {
  if (x0 >= x1 || y < 0 || y >= bm_.height) return;
  x0 = std::max<LONG>(x0, 0);
  x1 = std::min<LONG>(x1, bm_.width);
  if (x0 >= x1) return;
  uint8_t* row = bm_.Row(y);
  size_t bit0 = static_cast<size_t>(x0) * bm_.bpp, bit1 = static_cast<size_t>(x1) * bm_.bpp;
  // The fast path applies when the constructor chose a fill byte, which it marks with a
  // non-negative fastFill_.
  if (fastFill_ >= 0) {
    uint8_t v = static_cast<uint8_t>(fastFill_);
    size_t b0 = bit0 >> 3, b1 = bit1 >> 3;
    // Bits fill from the top bit down. With bit0=3 and bit1=6 in one byte, the masks 0x1F and 0xFC
    // combine to 0x1C, which covers bits 3 to 5.
    uint8_t headMask = static_cast<uint8_t>(0xFF >> (bit0 & 7));
    if (b0 == b1) {
      uint8_t m = static_cast<uint8_t>(headMask & ~(0xFF >> (bit1 & 7)));
      row[b0] = static_cast<uint8_t>((row[b0] & ~m) | (v & m));
      return;
    }
    if (bit0 & 7) {
      row[b0] = static_cast<uint8_t>((row[b0] & ~headMask) | (v & headMask));
      ++b0;
    }
    std::memset(row + b0, v, b1 - b0);
    if (bit1 & 7) {
      uint8_t m = static_cast<uint8_t>(~(0xFF >> (bit1 & 7)));
      row[b1] = static_cast<uint8_t>((row[b1] & ~m) | (v & m));
    }
    return;
  }
  const uint8_t* pat = usesPattern_ ? rows_.Row(y) : nullptr;
  // The brush mask is read only when fg and bg differ.
  const uint8_t* mask = fg_ != bg_ ? rows_.MaskRow(y) : nullptr;
  ApplyRow(row, bit0, bit1, fg_, bg_, pat, nullptr, mask);
}

void SpanPainter::ClippedSpan(const Region& clip, LONG y, LONG x0, LONG x1) {
  int bi = clip.BandAt(y);
  if (bi < 0) return;
  for (auto [s0, s1] : clip.bands[bi].spans) {
    if (s1 <= x0) continue;
    // Relies on the band's spans being in ascending x order; once a span starts at or past x1,
    // none later can overlap.
    if (s0 >= x1) break;
    Span(y, std::max(s0, x0), std::min(s1, x1));
  }
}

// Rows outside the bitmap are skipped; Span clips each span horizontally.
void SpanPainter::FillRegion(const Region& region) {
  for (const Band& b : region.bands)
    for (LONG y = std::max<LONG>(b.top, 0); y < std::min<LONG>(b.bottom, bm_.height); ++y)
      for (auto [x0, x1] : b.spans) Span(y, x0, x1);
}

}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushObject* b = FindBrush(pbo);
  if (!b || cj == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The block is zero-filled and stays owned by the brush until DeleteBrush.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[cj]());
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  uint8_t* p = block.get();
  b->allocations.push_back(std::move(block));
  return p;
}

ENGAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  BrushObject* b = FindBrush(pbo);
  if (!b || b->driverTried || !b->device || !b->target) return nullptr;
  b->driverTried = true;  // one attempt per brush, as GDI realises a brush once
  auto realize = b->device->Entry<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  if (!realize) return nullptr;
  // A plain solid colour with no halftone or driver dither is never offered to DrvRealizeBrush.
  if (b->spec.kind == BrushKind::Solid && !b->halftone && b->driverDither.empty()) return nullptr;
  DriverPattern pattern;
  if (!MakeDriverPattern(b, &pattern)) return nullptr;
  size_t before = b->allocations.size();
  if (!realize(pbo, b->target, pattern.so, nullptr, pattern.xlate, pattern.hatch)) return nullptr;
  // If the driver allocated but did not set pvRbrush itself, the newest block from this call
  // becomes the realisation.
  if (!pbo->pvRbrush && b->allocations.size() > before) pbo->pvRbrush = b->allocations.back().get();
  return pbo->pvRbrush;
}

ENGAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  BrushObject* b = FindBrush(pbo);
  if (!b) return 0xFFFFFFFF;
  // The RGB is reported only for solid brushes, even when they are drawn halftoned or dithered.
  return b->spec.kind == BrushKind::Solid ? b->rgb : 0xFFFFFFFF;
}
