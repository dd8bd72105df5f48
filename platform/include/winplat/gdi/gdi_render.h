// Drawing calls as operations in device (page) coordinates: each becomes the driver's hook
// when the target's surface hooks it, or the engine's call otherwise, translated and clipped
// to the target (a band when the page is replayed band by band).
#pragma once

#include <winplat/gdi/gdi_dc.h>

#include <string>
#include <vector>

namespace winplat::gdi {

// A path in device 28.4 coordinates, kept as plain figures so it can be shifted per band.
struct Path {
  struct Figure {
    std::vector<POINTFIX> points;
    std::vector<bool> bezier;  // per point after the first
    bool closed = false;
  };
  std::vector<Figure> figures;
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  void Close();
  bool Empty() const { return figures.empty(); }
};

struct BrushDesc {
  bool hollow = true;
  engine::BrushSpec spec;
  std::shared_ptr<BitmapObject> pattern;  // keeps spec.pattern alive
  bool transparentBackground = false;     // hatches in TRANSPARENT background mode
};
struct PenDesc {
  bool hollow = true;
  COLORREF color = 0;
  LONG width = 0;  // device pixels; 0 or 1 is cosmetic
  UINT style = PS_SOLID;
};

BrushDesc DescribeBrush(const DeviceContext& dc, const std::shared_ptr<BrushObject>& brush);
PenDesc DescribePen(const DeviceContext& dc);
MIX MixOf(int rop2, bool transparentBackground);

Operation StrokeOperation(Path path, PenDesc pen, int rop2, POINTL brushOrg, engine::Region clip);
Operation FillOperation(Path path, BrushDesc brush, int rop2, POINTL brushOrg, bool winding, engine::Region clip);
// A block transfer: source may be null (pattern and destination only).
Operation BltOperation(RECTL dest, std::shared_ptr<BitmapObject> source, POINTL sourcePoint,
                       std::shared_ptr<engine::Palette> sourcePalette, BrushDesc brush, POINTL brushOrg, DWORD rop3,
                       engine::Region clip);
Operation StretchOperation(RECTL dest, std::shared_ptr<BitmapObject> source, RECTL sourceRect,
                           std::shared_ptr<engine::Palette> sourcePalette, int stretchMode, POINTL brushOrg,
                           DWORD rop3, BrushDesc brush, engine::Region clip);

struct TextJob {
  std::u16string face;
  LONG emHeight = 0;
  LONG weight = FW_NORMAL;
  bool italic = false;
  LONG escapement = 0;
  std::u16string text;
  POINTL origin{0, 0};  // baseline start, device pixels
  std::vector<LONG> dx;  // device advances, empty for the font's own
  COLORREF color = 0;
  bool opaque = false;
  COLORREF bkColor = 0xFFFFFF;
  std::optional<RECTL> opaqueRect;  // ETO_OPAQUE
  int rop2 = R2_COPYPEN;
};
Operation TextOperation(TextJob job, engine::Region clip);

// The target a DC's drawing reaches right now (memory bitmap, printer surface or band).
Target CurrentTarget(const DeviceContext& dc);

}  // namespace winplat::gdi
