// Device contexts: the attribute state SaveDC keeps, the coordinate transforms, and the
// drawing target a DC's calls reach (a memory bitmap, a printer's surface or a band).
#pragma once

#include <winplat/gdi/gdi_objects.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace winplat::gdi {

struct PrintDevice;

// An affine map x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  void Apply(double x, double y, double* ox, double* oy) const {
    *ox = x * m11 + y * m21 + dx;
    *oy = x * m12 + y * m22 + dy;
  }
  // this, then next.
  Matrix Then(const Matrix& next) const;
  bool Invert(Matrix* out) const;
  static Matrix FromXform(const XFORM& x) { return Matrix{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
  XFORM ToXform() const;
};

struct DcState {
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BitmapObject> bitmap;  // memory DCs
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  XFORM world{1, 0, 0, 1, 0, 0};
  COLORREF textColor = 0x000000, bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  POINT brushOrg{0, 0};
  POINT position{0, 0};  // logical units
  COLORREF dcBrushColor = 0xFFFFFF, dcPenColor = 0x000000;
  std::optional<engine::Region> clip;  // device pixels; none: the whole surface
};

// Where drawing lands: a bitmap or device surface, the driver whose hooks may take the
// call, and for a band the page position of the surface's origin and the band's extent.
struct Target {
  SURFOBJ* pso = nullptr;
  std::shared_ptr<engine::Device> device;  // null: the engine draws
  FLONG hooks = 0;
  POINTL origin{0, 0};
  RECTL limit{0, 0, 0, 0};  // in surface coordinates
};
// One recorded drawing call in page coordinates, replayed against a target.
using Operation = std::function<bool(const Target&)>;

enum class DcKind { Memory, Printer, Info };

struct DeviceContext : HandleObject {
  HandleKind Kind() const override { return HandleKind::DeviceContext; }
  ~DeviceContext() override;
  DcKind kind = DcKind::Memory;
  HDC handle = nullptr;
  DcState state;
  std::vector<DcState> saved;
  std::shared_ptr<PrintDevice> device;  // printer and information DCs
  // A memory DC's device characteristics come from the DC it was made compatible with.
  std::shared_ptr<PrintDevice> compatibleWith;

  // The page-to-device transform: world (in GM_ADVANCED), then window to viewport.
  Matrix PageToDevice() const;
  SIZE PageSize() const;  // pixels of the drawing surface
  int Caps(int index) const;
  // Runs the operation now, or journals it for the page's bands.
  bool Submit(Operation op);
  // Device point of a logical point, and a logical length along each axis in pixels.
  POINT ToDevice(LONG x, LONG y) const;
  POINTFIX ToDeviceFix(double x, double y) const;
  double ScaleX() const;  // device pixels per logical unit (absolute, x axis)
  double ScaleY() const;
};

std::shared_ptr<DeviceContext> FindDc(HDC hdc);
HDC AddDc(std::shared_ptr<DeviceContext> dc);
// Fixed mapping modes recompute their extents from the device's size.
void ApplyMapModeExtents(DeviceContext& dc);
// The default objects of a new DC (and of a DC made compatible).
void InitDcState(DeviceContext& dc);
// The clip intersected with the surface, in device pixels.
engine::Region EffectiveClip(const DeviceContext& dc);
// Releases whatever the DC holds selected (bitmap selection count).
void ReleaseSelections(DcState& state);

}  // namespace winplat::gdi
