// A small printer graphics driver for testing GDI's host: a banded 1-bit surface whose hooks
// draw with the engine into the band, pages written as PBM through EngWritePrinter, and a
// DrvDocumentEvent that hands the application DC over as the package's interface library does.
#include <win/windows.h>

#include "test_driver.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr ULONG kDrvEscAppHdc = 6001;

std::mutex g_logMutex;
std::string g_log;
void Log(const std::string& line) {
  std::lock_guard lock(g_logMutex);
  g_log += line + "\n";
}

struct Pdev {
  DWORD magic = TESTDRV_MAGIC;
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  LONG width = 0, height = 0, band = 64, dpi = 100;
  DWORD flags = 0;
  HPALETTE palette = nullptr;
  HSURF bandBitmap = nullptr, device = nullptr;
  SURFOBJ* bandSo = nullptr;
  std::vector<BYTE> page;  // 1 bpp, rows of (width + 7) / 8 bytes, 1 = black
  LONG bandTop = 0;
  int pages = 0;
  DWORD copies = 1;
  HDC appDc = nullptr;
};

Pdev* PdevOf(SURFOBJ* pso) {
  auto* p = pso ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
  return p && p->magic == TESTDRV_MAGIC ? p : nullptr;
}

SURFOBJ* Band(SURFOBJ* pso) {
  Pdev* p = PdevOf(pso);
  return p ? p->bandSo : pso;
}

LONG RowBytes(const Pdev* p) { return (p->width + 7) / 8; }

void Whiten(Pdev* p) {
  std::memset(p->bandSo->pvBits, 0xFF, p->bandSo->cjBits);
}

// The band's rows into the page image; the band bitmap holds 0 for black.
void KeepBand(Pdev* p) {
  LONG rows = std::min(p->band, p->height - p->bandTop);
  for (LONG y = 0; y < rows; ++y) {
    const BYTE* src = static_cast<const BYTE*>(p->bandSo->pvScan0) + static_cast<ptrdiff_t>(y) * p->bandSo->lDelta;
    BYTE* dst = p->page.data() + static_cast<size_t>(p->bandTop + y) * RowBytes(p);
    for (LONG i = 0; i < RowBytes(p); ++i) dst[i] = static_cast<BYTE>(~src[i]);
    if (p->width % 8) dst[RowBytes(p) - 1] &= static_cast<BYTE>(0xFF << (8 - p->width % 8));
  }
}

void Stamp(Pdev* p) {
  if (!(p->flags & TESTDRV_STAMP) || !p->appDc) return;
  // Drawn through the application's DC while the band is open: GDI routes it back here.
  HGDIOBJ old = SelectObject(p->appDc, GetStockObject(BLACK_BRUSH));
  PatBlt(p->appDc, 2, 2, 6, p->height - 4, PATCOPY);
  SelectObject(p->appDc, old);
}

BOOL WritePage(Pdev* p) {
  char header[64];
  int n = std::snprintf(header, sizeof header, "P4\n%d %d\n", p->width, p->height);
  DWORD written = 0;
  if (!EngWritePrinter(p->printer, header, n, &written) || written != static_cast<DWORD>(n)) return FALSE;
  return EngWritePrinter(p->printer, p->page.data(), static_cast<DWORD>(p->page.size()), &written);
}

void PageSize(const DEVMODEW* dm, Pdev* p) {
  LONG mmW = 210, mmH = 297;
  if (dm && (dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize == 1 /* letter */) {
    mmW = 216;
    mmH = 279;
  }
  if (dm && (dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0 && dm->dmPrintQuality <= 600)
    p->dpi = dm->dmPrintQuality;
  p->width = static_cast<LONG>(mmW * p->dpi / 25.4);
  p->height = static_cast<LONG>(mmH * p->dpi / 25.4);
  if (dm && (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == 2) std::swap(p->width, p->height);
  if (dm && dm->dmDriverExtra >= sizeof(TESTDRV_PRIVATE)) {
    TESTDRV_PRIVATE priv;
    std::memcpy(&priv, reinterpret_cast<const BYTE*>(dm) + dm->dmSize, sizeof priv);
    if (priv.magic == TESTDRV_MAGIC) {
      if (priv.width > 0 && priv.height > 0 && priv.width <= 20000 && priv.height <= 20000) {
        p->width = priv.width;
        p->height = priv.height;
      }
      if (priv.bandHeight > 0) p->band = priv.bandHeight;
      p->flags = priv.flags;
    }
  }
}

// ---- Entry points ---------------------------------------------------------------------------
DHPDEV APIENTRY EnablePDEV(DEVMODEW* dm, LPWSTR, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDev,
                           DEVINFO* devInfo, HDEV, LPWSTR, HANDLE printer) {
  Log("DrvEnablePDEV");
  auto* p = new Pdev;
  p->printer = printer;
  DWORD type = 0, band = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"BandHeight"), &type, reinterpret_cast<BYTE*>(&band), sizeof band,
                      &needed) == ERROR_SUCCESS &&
      band > 0)
    p->band = static_cast<LONG>(band);
  PageSize(dm, p);
  if (p->flags & TESTDRV_NO_BANDING) p->band = p->height;
  p->band = std::min(p->band, p->height);
  for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
  GDIINFO g{};
  g.ulVersion = 0x500;
  g.ulTechnology = DT_RASPRINTER;
  g.ulHorzRes = p->width;
  g.ulVertRes = p->height;
  const double shrink = (p->flags & TESTDRV_HALF_SIZE) ? 2 : 1;
  g.ulHorzSize = static_cast<ULONG>(p->width * 25.4 / p->dpi / shrink);
  g.ulVertSize = static_cast<ULONG>(p->height * 25.4 / p->dpi / shrink);
  g.cBitsPixel = 1;
  g.cPlanes = 1;
  g.ulNumColors = 2;
  g.ulLogPixelsX = g.ulLogPixelsY = g.ulDevicePelsDPI = p->dpi;
  g.ulAspectX = g.ulAspectY = p->dpi;
  g.ulAspectXY = p->dpi * 1414 / 1000;
  g.xStyleStep = g.yStyleStep = 1;
  g.denStyleStep = 1;
  g.szlPhysSize = SIZEL{p->width, p->height};
  g.ulHTPatternSize = HT_PATSIZE_8x8_M;
  g.ulHTOutputFormat = HT_FORMAT_1BPP;
  std::memcpy(caps, &g, std::min<size_t>(cjCaps, sizeof g));
  DEVINFO d{};
  d.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_MONO_DITHER;
  d.iDitherFormat = BMF_1BPP;
  d.cxDither = d.cyDither = 8;
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  p->palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  d.hpalDefault = p->palette;
  std::memcpy(devInfo, &d, std::min<size_t>(cjDev, sizeof d));
  return reinterpret_cast<DHPDEV>(p);
}

VOID APIENTRY CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Log("DrvCompletePDEV");
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

BOOL APIENTRY ResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
  Log("DrvResetPDEV");
  auto* o = reinterpret_cast<Pdev*>(oldPdev);
  auto* n = reinterpret_cast<Pdev*>(newPdev);
  n->pages = o->pages;
  n->appDc = o->appDc;
  n->copies = o->copies;
  return TRUE;
}

VOID APIENTRY DisablePDEV(DHPDEV dhpdev) {
  Log("DrvDisablePDEV");
  auto* p = reinterpret_cast<Pdev*>(dhpdev);
  if (p->palette) EngDeletePalette(p->palette);
  p->magic = 0;
  delete p;
}

HSURF APIENTRY EnableSurface(DHPDEV dhpdev) {
  Log("DrvEnableSurface");
  auto* p = reinterpret_cast<Pdev*>(dhpdev);
  LONG stride = ((p->width + 31) / 32) * 4;
  p->bandBitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{p->width, p->band}, stride, BMF_1BPP, BMF_TOPDOWN, nullptr));
  if (!p->bandBitmap) return nullptr;
  EngAssociateSurface(p->bandBitmap, p->hdev, 0);
  p->bandSo = EngLockSurface(p->bandBitmap);
  p->page.assign(static_cast<size_t>(RowBytes(p)) * p->height, 0);
  if (p->flags & TESTDRV_NO_HOOKS) {
    // GDI draws on the engine bitmap itself.
    p->device = p->bandBitmap;
  } else {
    p->device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{p->width, p->band}, BMF_1BPP);
    EngAssociateSurface(p->device, p->hdev,
                        HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_COPYBITS);
  }
  if (!(p->flags & TESTDRV_NO_BANDING)) EngMarkBandingSurface(p->device);
  Whiten(p);
  return p->device;
}

VOID APIENTRY DisableSurface(DHPDEV dhpdev) {
  Log("DrvDisableSurface");
  auto* p = reinterpret_cast<Pdev*>(dhpdev);
  if (p->bandSo) EngUnlockSurface(p->bandSo);
  if (p->device && p->device != p->bandBitmap) EngDeleteSurface(p->device);
  if (p->bandBitmap) EngDeleteSurface(p->bandBitmap);
  p->bandSo = nullptr;
  p->device = p->bandBitmap = nullptr;
}

BOOL APIENTRY StartDoc(SURFOBJ* pso, LPWSTR, DWORD) {
  Log("DrvStartDoc");
  return PdevOf(pso) != nullptr || pso != nullptr;
}

BOOL APIENTRY EndDoc(SURFOBJ*, FLONG fl) {
  Log(fl & ED_ABORTDOC ? "DrvEndDoc abort" : "DrvEndDoc");
  return TRUE;
}

Pdev* FromSurface(SURFOBJ* pso) {
  if (auto* p = PdevOf(pso)) return p;
  return pso && pso->dhpdev ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
}

BOOL APIENTRY StartPage(SURFOBJ* pso) {
  Log("DrvStartPage");
  Pdev* p = FromSurface(pso);
  ++p->pages;
  std::fill(p->page.begin(), p->page.end(), 0);
  p->bandTop = 0;
  Whiten(p);
  return TRUE;
}

BOOL APIENTRY SendPage(SURFOBJ* pso) {
  Log("DrvSendPage");
  Pdev* p = FromSurface(pso);
  Stamp(p);
  KeepBand(p);
  Whiten(p);
  return WritePage(p);
}

BOOL APIENTRY StartBanding(SURFOBJ* pso, POINTL* ptl) {
  Log("DrvStartBanding");
  Pdev* p = FromSurface(pso);
  p->bandTop = 0;
  Whiten(p);
  *ptl = POINTL{0, 0};
  return TRUE;
}

BOOL APIENTRY NextBand(SURFOBJ* pso, POINTL* ptl) {
  Pdev* p = FromSurface(pso);
  Log("DrvNextBand " + std::to_string(p->bandTop));
  Stamp(p);
  KeepBand(p);
  p->bandTop += p->band;
  Whiten(p);
  if (p->bandTop >= p->height) {
    *ptl = POINTL{-1, -1};
    return WritePage(p);
  }
  *ptl = POINTL{0, p->bandTop};
  return TRUE;
}

ULONG APIENTRY QueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
  Pdev* p = FromSurface(pso);
  pbi->bRepeatThisBand = FALSE;
  pbi->szlBand = SIZEL{p->width, std::min(p->band, p->height - p->bandTop)};
  pbi->ulHorzRes = p->width;
  pbi->ulVertRes = p->height;
  return TRUE;
}

ULONG APIENTRY Escape(SURFOBJ* pso, ULONG esc, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out) {
  Pdev* p = FromSurface(pso);
  Log("DrvEscape " + std::to_string(esc));
  DWORD v = 0;
  if (in && cjIn >= 4) std::memcpy(&v, in, 4);
  switch (esc) {
    case QUERYESCSUPPORT: return cjIn == 4 && (v == SETCOPYCOUNT || v == kDrvEscAppHdc);
    case SETCOPYCOUNT:
      if (!v) return 0;
      p->copies = v;
      if (out && cjOut >= 4) std::memcpy(out, &v, 4);
      return 1;
    case kDrvEscAppHdc: p->appDc = reinterpret_cast<HDC>(static_cast<uintptr_t>(v)); return 0;
    default: SetLastError(ERROR_INVALID_FUNCTION); return 0;
  }
}

// Drawing hooks: the engine draws into the band bitmap.
BOOL APIENTRY StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* org,
                         LINEATTRS* la, MIX mix) {
  return EngStrokePath(Band(pso), ppo, pco, pxo, pbo, org, la, mix);
}
BOOL APIENTRY FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix, FLONG fl) {
  return EngFillPath(Band(pso), ppo, pco, pbo, org, mix, fl);
}
BOOL APIENTRY BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlo, RECTL* rc, POINTL* sp,
                     POINTL* mp, BRUSHOBJ* pbo, POINTL* bp, ROP4 rop4) {
  return EngBitBlt(Band(trg), src, mask, pco, xlo, rc, sp, mp, pbo, bp, rop4);
}
BOOL APIENTRY CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlo, RECTL* rc, POINTL* sp) {
  return EngCopyBits(Band(dst), src, pco, xlo, rc, sp);
}
BOOL APIENTRY StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlo, COLORADJUSTMENT* ca,
                         POINTL* ht, RECTL* rd, RECTL* rs, POINTL* mp, ULONG mode) {
  return EngStretchBlt(Band(dst), src, mask, pco, xlo, ca, ht, rd, rs, mp, mode);
}
BOOL APIENTRY TextOut(SURFOBJ* pso, STROBJ* str, FONTOBJ* fo, CLIPOBJ* pco, RECTL* extra, RECTL* opaque,
                      BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* org, MIX mix) {
  return EngTextOut(Band(pso), str, fo, pco, extra, opaque, fore, back, org, mix);
}

VOID APIENTRY DisableDriver() { Log("DrvDisableDriver"); }

#define FN(index, f) DRVFN{index, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&f))}
const DRVFN kFunctions[] = {
    FN(INDEX_DrvEnablePDEV, EnablePDEV),     FN(INDEX_DrvCompletePDEV, CompletePDEV),
    FN(INDEX_DrvResetPDEV, ResetPDEV),       FN(INDEX_DrvDisablePDEV, DisablePDEV),
    FN(INDEX_DrvEnableSurface, EnableSurface), FN(INDEX_DrvDisableSurface, DisableSurface),
    FN(INDEX_DrvDisableDriver, DisableDriver), FN(INDEX_DrvStartDoc, StartDoc),
    FN(INDEX_DrvEndDoc, EndDoc),             FN(INDEX_DrvStartPage, StartPage),
    FN(INDEX_DrvSendPage, SendPage),         FN(INDEX_DrvStartBanding, StartBanding),
    FN(INDEX_DrvNextBand, NextBand),         FN(INDEX_DrvQueryPerBandInfo, QueryPerBandInfo),
    FN(INDEX_DrvEscape, Escape),             FN(INDEX_DrvStrokePath, StrokePath),
    FN(INDEX_DrvFillPath, FillPath),         FN(INDEX_DrvBitBlt, BitBlt),
    FN(INDEX_DrvCopyBits, CopyBits),         FN(INDEX_DrvStretchBlt, StretchBlt),
    FN(INDEX_DrvTextOut, TextOut),
};

}  // namespace

EXPORT BOOL APIENTRY DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* ded) {
  Log("DrvEnableDriver");
  if (version < DDI_DRIVER_VERSION_NT4 || cj < sizeof(DRVENABLEDATA) || !ded) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  ded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  ded->c = sizeof kFunctions / sizeof kFunctions[0];
  ded->pdrvfn = const_cast<DRVFN*>(kFunctions);
  return TRUE;
}

// The interface library's side: the document events, with the application DC handed to
// the graphics driver at the start of the document and of every page.
EXPORT int WINAPI DrvDocumentEvent(HANDLE, HDC hdc, int event, ULONG, PVOID, ULONG, PVOID) {
  Log("event " + std::to_string(event));
  if (event == DOCUMENTEVENT_STARTDOC || event == DOCUMENTEVENT_STARTPAGE) {
    DWORD id = static_cast<DWORD>(reinterpret_cast<uintptr_t>(hdc));
    ExtEscape(hdc, kDrvEscAppHdc, sizeof id, reinterpret_cast<LPCSTR>(&id), 0, nullptr);
  }
  return event >= DOCUMENTEVENT_FIRST && event <= 13 ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED;
}

EXPORT const char* TestDriverLog() {
  static std::string copy;
  std::lock_guard lock(g_logMutex);
  copy = g_log;
  return copy.c_str();
}

EXPORT void TestDriverClearLog() {
  std::lock_guard lock(g_logMutex);
  g_log.clear();
}
