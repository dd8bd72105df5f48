// GDI's objects behind HPEN, HBRUSH, HFONT, HBITMAP and HRGN, shared by the GDI sources.
#pragma once

#include <win/gdi.h>
#include <winplat/gdi/engine_objects.h>
#include <winplat/machine/handles.h>

#include <memory>
#include <optional>
#include <vector>

namespace winplat::gdi {

struct GdiObject : HandleObject {
  HandleKind Kind() const override { return HandleKind::GdiObject; }
  virtual DWORD Type() const = 0;
  HGDIOBJ handle = nullptr;
  bool stock = false;
};

struct PenObject : GdiObject {
  DWORD Type() const override { return OBJ_PEN; }
  LOGPEN pen{};
};

// A bitmap: an engine surface it owns, and the colours its pixels stand for.
struct BitmapObject : GdiObject {
  DWORD Type() const override { return OBJ_BITMAP; }
  ~BitmapObject() override;
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;  // locked for the bitmap's life
  std::shared_ptr<engine::Palette> palette;
  int bpp = 1;
  bool dibSection = false;
  BITMAPINFOHEADER dibHeader{};
  int selectedIn = 0;  // memory DCs it is selected into (at most one)
};

struct BrushObject : GdiObject {
  DWORD Type() const override { return OBJ_BRUSH; }
  LOGBRUSH brush{};
  std::shared_ptr<BitmapObject> pattern;  // BS_PATTERN and the DIB patterns (a private copy)
  bool monoPattern = false;  // a 1-bpp pattern takes the DC's text and background colours
};

struct FontObject : GdiObject {
  DWORD Type() const override { return OBJ_FONT; }
  LOGFONTW font{};
};

struct RegionObject : GdiObject {
  DWORD Type() const override { return OBJ_REGION; }
  engine::Region region;
};

template <class T>
std::shared_ptr<T> FindObject(HGDIOBJ h) {
  auto o = HandleTable::Instance().Find(HandleId(h), HandleKind::GdiObject);
  auto t = std::dynamic_pointer_cast<T>(o);
  if (!t) SetLastError(ERROR_INVALID_HANDLE);
  return t;
}
std::shared_ptr<GdiObject> FindAnyObject(HGDIOBJ h);
template <class T>
HGDIOBJ AddObject(std::shared_ptr<T> o) {
  o->handle = AddHandle<HGDIOBJ>(o);
  return o->handle;
}

// Bitmaps.
// The 1 x 1 monochrome bitmap every new memory DC holds.
std::shared_ptr<BitmapObject> StockBitmap();
inline HGDIOBJ StockBitmapHandle() { return StockBitmap()->handle; }
ULONG FormatOfBpp(int bpp);
std::shared_ptr<BitmapObject> MakeBitmap(LONG width, LONG height, int bpp, std::shared_ptr<engine::Palette> palette,
                                         bool topDown);
// The palette a DIB's colour table describes (null for bad input); bpp 16/24/32 without a
// table get the engine's direct-colour palettes.
std::shared_ptr<engine::Palette> DibPalette(const BITMAPINFO* info, UINT usage);
// Copies a DIB into a new top-down bitmap of its own depth; checks every size against
// the given byte count of the bits (0: trust the header) and refuses compressed DIBs.
std::shared_ptr<BitmapObject> BitmapFromDib(const BITMAPINFO* info, const void* bits, size_t bitsSize, UINT usage);
// Bytes of a DIB's pixel rows and of its header with colour table; false for bad headers.
bool DibSizes(const BITMAPINFOHEADER& h, size_t* bitsBytes, size_t* headerBytes);
// A copy of a bitmap (the journal keeps sources as they were when drawn).
std::shared_ptr<BitmapObject> CopyBitmap(const BitmapObject& b);

// Regions.
engine::Region CombineRegions(const engine::Region& a, const engine::Region& b, int mode);
engine::Region TranslateRegion(const engine::Region& r, LONG dx, LONG dy);
engine::Region PolygonRegion(const std::vector<std::vector<POINT>>& polygons, bool winding);
int RegionComplexity(const engine::Region& r);
bool SameRegion(const engine::Region& a, const engine::Region& b);

}  // namespace winplat::gdi
