// Fills and text on one band of an A4 page at 600 dpi, 1 bit per pixel, as the printer
// driver's band surface is.
#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winplat/gdi/engine_font.h>
#include <winplat/gdi/engine_objects.h>

#include <vector>

namespace {

using namespace winplat::engine;

constexpr LONG kWidth = 4960, kRows = 880, kStride = 620;  // 4960 pixels = 620 bytes a row
constexpr MIX kCopy = (R2_COPYPEN << 8) | R2_COPYPEN;

ULONG APIENTRY Halftone(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

struct Band {
  Band() {
    DRVFN fns[] = {{INDEX_DrvDitherColor, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Halftone))}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT4, 1, fns};
    GDIINFO gdi{};
    std::vector<BYTE> pattern(256);
    for (int i = 0; i < 256; ++i) pattern[i] = BYTE(1 + (i * 97) % 255);
    gdi.ulHTPatternSize = HT_PATSIZE_USER;
    gdi.cxHTPat = gdi.cyHTPat = 16;
    gdi.pHTPatA = pattern.data();
    ULONG mono[2] = {0, 0xFFFFFF};
    DEVINFO dev{};
    dev.hpalDefault = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    dev.cxDither = dev.cyDither = 16;
    hdev = CreateDevice(&ded, nullptr, &gdi, &dev);
    hbm = EngCreateBitmap(SIZEL{kWidth, kRows}, kStride, BMF_1BPP, BMF_TOPDOWN, nullptr);
    EngAssociateSurface(reinterpret_cast<HSURF>(hbm), hdev, 0);
    so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  }
  ~Band() {
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
    DeleteDevice(hdev);
  }
  HDEV hdev;
  HBITMAP hbm;
  SURFOBJ* so;
};

BRUSHOBJ* MakeBrush(SURFOBJ* so, BrushKind kind, ULONG color) {
  BrushSpec s;
  s.kind = kind;
  s.color = color;
  s.hatch = HS_DIAGCROSS;
  return CreateBrush(s, so);
}

void Fill(benchmark::State& state, BrushKind kind, ULONG color) {
  Band band;
  BRUSHOBJ* bo = MakeBrush(band.so, kind, color);
  RECTL r{0, 0, kWidth, kRows};
  POINTL org{0, 0};
  for (auto _ : state) {
    EngBitBlt(band.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, bo, &org, 0xF0F0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kStride) * kRows);
  DeleteBrush(bo);
}

void BM_SolidFill(benchmark::State& state) { Fill(state, BrushKind::Solid, 0x000000); }
void BM_HalftoneFill(benchmark::State& state) { Fill(state, BrushKind::Solid, 0x808080); }
void BM_HatchFill(benchmark::State& state) { Fill(state, BrushKind::Hatch, 0x000000); }

void BM_SolidPathFill(benchmark::State& state) {
  Band band;
  BRUSHOBJ* bo = MakeBrush(band.so, BrushKind::Solid, 0);
  PathBuilder b;
  POINTFIX pts[4] = {{0, 0}, {kWidth * 16, 0}, {kWidth * 16, kRows * 16}, {0, kRows * 16}};
  b.Polygon(pts, 4);
  PATHOBJ* po = b.Build();
  for (auto _ : state) {
    EngFillPath(band.so, po, nullptr, bo, nullptr, kCopy, FP_ALTERNATEMODE);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kStride) * kRows);
  DeletePath(po);
  DeleteBrush(bo);
}

// A line of 10-point text (83-pixel em at 600 dpi), glyphs from the cache.
void BM_Text(benchmark::State& state) {
  Band band;
  BRUSHOBJ* bo = MakeBrush(band.so, BrushKind::Solid, 0);
  TextRequest r;
  r.face = u"Arial";
  r.emHeight = LONG(state.range(0));
  r.text = u"The quick brown fox jumps over the lazy dog; Hadrel RV4400 prints 1234567890 pages.";
  r.origin = POINTL{50, 200};
  FONTOBJ* fo = nullptr;
  STROBJ* so = CreateStringObject(r, &fo);
  for (auto _ : state) {
    EngTextOut(band.so, so, fo, nullptr, nullptr, nullptr, bo, nullptr, nullptr, kCopy);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(so->cGlyphs));
  DeleteStringObject(so);
  DeleteBrush(bo);
}

BENCHMARK(BM_SolidFill);
BENCHMARK(BM_SolidPathFill);
BENCHMARK(BM_HalftoneFill);
BENCHMARK(BM_HatchFill);
BENCHMARK(BM_Text)->Arg(50)->Arg(83)->Arg(167);

}  // namespace
