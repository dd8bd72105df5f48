// The graphics engine's own objects behind the DDI records, and the constructors GDI uses to
// make the records it hands to drivers (clips, brushes, paths, colour translations, devices).
#pragma once

#include <win/winddi.h>
#include <winplat/machine/handles.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace winplat::engine {

// ---- Palettes ------------------------------------------------------------------------------
// Colours are carried as 0x00BBGGRR (red in the low byte), as PALETTEENTRY and COLORREF.
struct Palette : HandleObject {
  HandleKind Kind() const override { return HandleKind::GdiObject; }
  ULONG mode = PAL_INDEXED;
  std::vector<ULONG> colors;  // PAL_INDEXED
  ULONG red = 0, green = 0, blue = 0;  // PAL_BITFIELDS masks
  HPALETTE handle = nullptr;

  ULONG ToRgb(ULONG pixel) const;
  ULONG FromRgb(ULONG rgb) const;  // nearest entry for indexed palettes
  bool SameAs(const Palette& other) const;
};
std::shared_ptr<Palette> MakePalette(ULONG mode, ULONG count, const ULONG* colors, ULONG r, ULONG g, ULONG b);
std::shared_ptr<Palette> FindPalette(HPALETTE hpal);
// The palette a bitmap of the format has when nobody gave it one.
std::shared_ptr<Palette> DefaultPalette(ULONG format);

// ---- Devices -------------------------------------------------------------------------------
struct Screen;
// What GDI knows of an enabled driver instance: its entry points, GDIINFO and DEVINFO.
struct Device : HandleObject {
  HandleKind Kind() const override { return HandleKind::Other; }
  HDEV handle = nullptr;
  DHPDEV dhpdev = nullptr;
  std::vector<DRVFN> functions;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  std::vector<BYTE> userPattern;  // copy of pHTPatA, cxHTPat x cyHTPat bytes
  bool aborted = false;
  std::shared_ptr<const Screen> screen;  // the halftone screen, built when first needed
  std::mutex screenMutex;

  PFN Function(ULONG index) const;
  // The entry point as its own type (null when the driver does not export it).
  template <class F>
  F Entry(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Function(index)));
  }
  std::shared_ptr<Palette> DefaultPalette() const;
};
HDEV CreateDevice(const DRVENABLEDATA* ded, DHPDEV dhpdev, const GDIINFO* gdi, const DEVINFO* dev);
BOOL DeleteDevice(HDEV hdev);
std::shared_ptr<Device> FindDevice(HDEV hdev);
// EngCheckAbort reports this for every surface associated with the device.
void SetDeviceAborted(HDEV hdev, bool aborted);

// ---- Surfaces ------------------------------------------------------------------------------
struct Surface : HandleObject {
  HandleKind Kind() const override { return HandleKind::GdiObject; }
  ~Surface() override;
  SURFOBJ so{};
  std::unique_ptr<uint8_t[]> owned;
  FLONG hooks = 0;
  bool banding = false;
  std::shared_ptr<Palette> palette;  // null: the device's or the format's default
};
// The live surface behind a SURFOBJ the engine handed out; null for a foreign record.
std::shared_ptr<Surface> SurfaceFromSurfObj(const SURFOBJ* pso);
std::shared_ptr<Surface> FindSurface(HSURF hsurf);
// The palette the engine reads pixels of this surface with.
std::shared_ptr<Palette> SurfacePalette(const SURFOBJ* pso);
void SetSurfacePalette(HSURF hsurf, std::shared_ptr<Palette> palette);
// The device a surface was associated with, if any.
std::shared_ptr<Device> SurfaceDevice(const SURFOBJ* pso);

// ---- Clip regions -------------------------------------------------------------------------
// A region as y-x bands: rows [top, bottom) share one sorted list of disjoint x spans.
struct Band {
  LONG top, bottom;
  std::vector<std::pair<LONG, LONG>> spans;  // [x0, x1)
};
struct Region {
  std::vector<Band> bands;
  RECTL bounds{0, 0, 0, 0};
  bool Empty() const { return bands.empty(); }
  size_t RectCount() const;
  std::vector<RECTL> Rects() const;
  // Index of the band holding row y, or -1.
  int BandAt(LONG y) const;
};
Region RegionFromRects(const RECTL* rects, size_t count);  // union of the rectangles
Region IntersectRegion(const Region& region, const RECTL& rect);
Region IntersectRegions(const Region& a, const Region& b);
bool IntersectRect(RECTL* out, const RECTL& a, const RECTL& b);

// A CLIPOBJ the engine made (EngCreateClip or one of the constructors below).
CLIPOBJ* CreateClip(const Region& region);
CLIPOBJ* CreateClipFromRects(const RECTL* rects, size_t count);
// Replaces the region (a new iUniq); the complexity follows the region's shape.
void SetClipRegion(CLIPOBJ* pco, const Region& region);
// The region a clip stands for, honouring the public fields a driver may have changed:
// DC_TRIVIAL is everything, DC_RECT is rclBounds, DC_COMPLEX is the region within rclBounds.
// The result is always within limit (the surface and the operation's bounds).
Region EffectiveClip(const CLIPOBJ* pco, const RECTL& limit);

// ---- Colour translation -------------------------------------------------------------------
XLATEOBJ* CreateXlate(std::shared_ptr<Palette> source, std::shared_ptr<Palette> dest);
void DeleteXlate(XLATEOBJ* pxlo);
// The palettes an engine-made XLATEOBJ translates between (null for a foreign one).
std::shared_ptr<Palette> XlateSource(const XLATEOBJ* pxlo);
std::shared_ptr<Palette> XlateDest(const XLATEOBJ* pxlo);

// ---- Brushes -------------------------------------------------------------------------------
enum class BrushKind { Solid, Hatch, Pattern };
// A brush as GDI hands it to a driver for one target surface.
struct BrushSpec {
  BrushKind kind = BrushKind::Solid;
  ULONG color = 0;       // solid colour, hatch lines
  ULONG backColor = 0xFFFFFF;  // hatch and monochrome-pattern background
  ULONG hatch = HS_HORIZONTAL;
  HSURF pattern = nullptr;  // pattern brushes: a bitmap of any format
  std::shared_ptr<Palette> patternPalette;  // null: the pattern format's default
};
// Makes the BRUSHOBJ for drawing on target. With a device that exports DrvDitherColor, a
// solid colour the driver answers DCR_HALFTONE for becomes a halftone brush, and one it
// answers DCR_DRIVER for a pattern of the indices it returned.
BRUSHOBJ* CreateBrush(const BrushSpec& spec, SURFOBJ* target);
void DeleteBrush(BRUSHOBJ* pbo);

// ---- Paths and transforms ----------------------------------------------------------------
class PathBuilder {
 public:
  void MoveTo(FIX x, FIX y);
  void LineTo(FIX x, FIX y);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  void CloseFigure();
  void Polygon(const POINTFIX* points, size_t count);  // a closed figure
  void Rectangle(const RECTL& r);                       // integer corners, closed
  // The PATHOBJ, owned by the engine until DeletePath.
  PATHOBJ* Build();

 private:
  struct Figure {
    std::vector<POINTFIX> points;
    std::vector<bool> bezier;  // per point after the first: part of a Bezier triple
    bool closed = false;
  };
  std::vector<Figure> figures_;
};
void DeletePath(PATHOBJ* ppo);

XFORMOBJ* CreateXform(const XFORML& m);
void DeleteXform(XFORMOBJ* pxo);
// The matrix of an engine-made XFORMOBJ.
bool XformMatrix(const XFORMOBJ* pxo, XFORML* out);

// Fresh ids for iUniq fields.
ULONG NextUniq();

}  // namespace winplat::engine
