// The engine's pixel-level machinery shared by its drawing calls: bitmap access, row-wise
// ternary raster operations, brush pattern rows, halftone screens and span painting.
#pragma once

#include <win/winddi.h>
#include <winplat/gdi/engine_objects.h>

#include <cstring>
#include <memory>
#include <vector>

namespace winplat::engine {

int BitsPerPixel(ULONG format);  // 0 for formats the rasteriser does not draw

// A drawable view of a bitmap surface.
struct Bitmap {
  uint8_t* scan0 = nullptr;
  LONG delta = 0;
  LONG width = 0;
  LONG height = 0;
  int bpp = 0;
  ULONG format = 0;
  uint8_t* Row(LONG y) const { return scan0 + static_cast<ptrdiff_t>(y) * delta; }
  size_t RowBytes() const { return (static_cast<size_t>(width) * bpp + 7) / 8; }
  RECTL Bounds() const { return RECTL{0, 0, width, height}; }
};
// False (ERROR_INVALID_PARAMETER) for a surface without bits or of a format not drawn.
bool BitmapOf(const SURFOBJ* pso, Bitmap* out);

inline uint32_t GetPixel(const uint8_t* row, LONG x, int bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * static_cast<size_t>(x), 4);
      return v;
    }
  }
}
inline void PutPixel(uint8_t* row, LONG x, int bpp, uint32_t v) {
  switch (bpp) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = (v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = (row[x >> 1] & 0xF0) | (v & 0x0F);
      else
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    case 16:
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<uint8_t>(v);
      row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
      break;
    default: std::memcpy(row + 4 * static_cast<size_t>(x), &v, 4); break;
  }
}

// out[i] = rop3(p[i], s[i], d[i]) for n bytes; out may be d. p and s are only read when
// the operation uses them.
void RopBytes(uint8_t rop3, uint8_t* out, const uint8_t* d, const uint8_t* p, const uint8_t* s, size_t n);

// Applies a ROP4 to the bits [bit0, bit1) of one destination row. pat, src and mask are
// row images laid out like the destination row (byte i of each stands for byte i of the
// row); mask holds all-ones pixels where the foreground (low byte) applies. Any of them
// may be null when the operation does not need it.
void ApplyRow(uint8_t* row, size_t bit0, size_t bit1, uint8_t fg, uint8_t bg, const uint8_t* pat,
              const uint8_t* src, const uint8_t* mask);

// Copies n bits from src (starting at bit sbit) to dst (starting at bit dbit), MSB first.
void CopyBits(uint8_t* dst, size_t dbit, const uint8_t* src, size_t sbit, size_t n);

// ROP3 of a binary raster operation (R2_*), and of both halves of a MIX.
uint8_t Rop3FromRop2(ULONG rop2);

// A threshold screen: pixel (x, y) is white for grey g when g >= at(x, y); thresholds
// run 1..255, so grey 0 is all black and grey 255 all white.
struct Screen {
  int width = 8, height = 8;
  std::vector<uint8_t> thresholds;
  uint8_t At(LONG x, LONG y) const;  // x, y already relative to the screen origin
};
// The screen of a device (GDIINFO's halftone pattern), or the engine's standard one.
std::shared_ptr<const Screen> DeviceScreen(Device* device);
Screen StandardScreen(ULONG patternSize);
inline uint8_t GreyOf(ULONG rgb) {
  return static_cast<uint8_t>((77 * (rgb & 0xFF) + 151 * ((rgb >> 8) & 0xFF) + 28 * ((rgb >> 16) & 0xFF)) >> 8);
}
// Pixel value for an RGB at (x, y): halftoned on a 1-bit target with a two-colour palette,
// the nearest colour otherwise.
struct ColorWriter {
  ColorWriter(const SURFOBJ* target, const Bitmap& bm, POINTL origin);
  uint32_t Pixel(ULONG rgb, LONG x, LONG y) const;
  bool halftone = false;
  uint32_t black = 0, white = 1;
  std::shared_ptr<const Screen> screen;
  POINTL origin{0, 0};
  std::shared_ptr<Palette> palette;
};

// A brush as the engine draws it on one target: a w x h tile of target pixels (and a
// foreground mask for hatches), or one solid pixel value.
struct EngineBrush {
  bool solid = true;
  uint32_t color = 0;
  LONG width = 1, height = 1;
  int bpp = 1;
  LONG stride = 0;
  std::vector<uint8_t> bits;
  std::vector<uint8_t> mask;  // 1 bpp, 1 = foreground; empty when everything is foreground
};
// The engine's realisation of the brush for the target (cached on the brush).
const EngineBrush* RealizeEngineBrush(BRUSHOBJ* pbo, const SURFOBJ* target);

// Row images of a brush tiled from its origin over the columns [x0, x1) of a target:
// byte i of a row stands for byte i of the target row, as ApplyRow wants.
class PatternRows {
 public:
  PatternRows(const Bitmap& bm, const EngineBrush* brush, POINTL origin, LONG x0, LONG x1);
  const uint8_t* Row(LONG y);
  const uint8_t* MaskRow(LONG y);  // null when the brush has no mask
  bool Solid() const { return brush_->solid; }

 private:
  void Build(std::vector<uint8_t>* out, const uint8_t* tile, LONG stride, int bpp, bool expandMask);
  Bitmap bm_;
  const EngineBrush* brush_;
  POINTL org_;
  size_t b0_ = 0, b1_ = 0;
  std::vector<std::vector<uint8_t>> rows_, masks_;
};

// Converts source pixels into target pixels through a colour translation.
class Translator {
 public:
  Translator(XLATEOBJ* pxlo, const SURFOBJ* source, const SURFOBJ* target);
  uint32_t operator()(uint32_t v);
  bool Identity() const { return identity_; }
  // RGB of a source pixel, for halftoning and blending.
  ULONG SourceRgb(uint32_t v) const;

 private:
  bool identity_ = false;
  const ULONG* table_ = nullptr;
  ULONG entries_ = 0;
  XLATEOBJ* foreign_ = nullptr;
  std::shared_ptr<Palette> src_, dst_;
  uint32_t lastIn_ = 0, lastOut_ = 0;
  bool haveLast_ = false;
};

// Writes source pixels [sx, sx + n) of row sy as target pixels at [dx, dx + n) into a
// row image of the target.
void ConvertRow(const Bitmap& src, LONG sy, LONG sx, const Bitmap& dst, LONG dx, LONG n, Translator& xlate,
                uint8_t* out);

// Fills spans of one target with a brush under a ROP4.
class SpanPainter {
 public:
  SpanPainter(const Bitmap& bm, const EngineBrush* brush, POINTL brushOrigin, uint8_t fg, uint8_t bg,
              LONG x0 = 0, LONG x1 = -1);
  // Paints [x0, x1) of row y; the caller has clipped the span to the surface and clip.
  void Span(LONG y, LONG x0, LONG x1);
  // Paints the parts of [x0, x1) on row y that lie inside the region.
  void ClippedSpan(const Region& clip, LONG y, LONG x0, LONG x1);
  void FillRegion(const Region& region);
  const Bitmap& Target() const { return bm_; }

 private:
  Bitmap bm_;
  PatternRows rows_;
  uint8_t fg_, bg_;
  bool usesPattern_ = false;
  int fastFill_ = -1;  // byte value for a plain fill, -1 when not plain
};

// Rasterises polygons (28.4 vertex lists) under the fill rule into spans on the painter,
// sampling each pixel at its integer point: left and top edges are inside, right and bottom
// edges outside.
struct FixPolygon {
  std::vector<POINTFIX> points;
};
void FillPolygons(const std::vector<FixPolygon>& polys, bool winding, const Region& clip, SpanPainter& painter);
// Flattens a PATHOBJ into closed polygons (figures closed implicitly for filling) and open
// polylines; false for a path the engine did not make.
struct Polyline {
  std::vector<POINTFIX> points;
  bool closed = false;
};
bool FlattenPath(PATHOBJ* ppo, std::vector<Polyline>* out);

// Fills flattened figures with a brush under a MIX; shared by the fill and stroke calls.
BOOL FillPathCore(SURFOBJ* pso, const std::vector<Polyline>& lines, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org,
                  MIX mix, bool winding);
RECTL FixBounds(const std::vector<Polyline>& lines, LONG margin);

// A rectangle with left <= right and top <= bottom.
RECTL Ordered(const RECTL& r);

// The MIX of a drawing call as ROP3 foreground and background.
void MixToRops(MIX mix, uint8_t* fg, uint8_t* bg);

}  // namespace winplat::engine
