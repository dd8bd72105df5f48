// Device contexts: memory DCs, deletion, SaveDC/RestoreDC and device capabilities.
#include <winplat/gdi/gdi_print.h>
#include <win/system.h>

#include <cmath>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

std::shared_ptr<BitmapObject> StockBitmap();

// Undoes the selection count of the bitmap held by the live state and by every saved state, since
// SaveDC counts each saved copy as one more selection.
DeviceContext::~DeviceContext() {
  ReleaseSelections(state);
  for (auto& s : saved) ReleaseSelections(s);
}

// Drops one selection count of the state's bitmap, then its reference; a state with no bitmap is
// left with no bitmap.
void ReleaseSelections(DcState& s) {
  if (s.bitmap) --s.bitmap->selectedIn;
  s.bitmap.reset();
}

std::shared_ptr<DeviceContext> FindDc(HDC hdc) {
  return LookupHandle<DeviceContext>(hdc, HandleKind::DeviceContext);
}

// Registers the DC in the handle table and stores the new handle back in the DC, so the DC knows
// its own handle.
HDC AddDc(std::shared_ptr<DeviceContext> dc) {
  HDC h = AddHandle<HDC>(dc);
  dc->handle = h;
  return h;
}

// Builds a fresh state with the stock black pen, white brush and system font, and for memory DCs
// the stock bitmap counted as selected; the old state's selections are released before the move,
// so the counts stay balanced.
void InitDcState(DeviceContext& dc) {
  DcState s;
  s.pen = FindObject<PenObject>(GetStockObject(BLACK_PEN));
  s.brush = FindObject<BrushObject>(GetStockObject(WHITE_BRUSH));
  s.font = FindObject<FontObject>(GetStockObject(SYSTEM_FONT));
  if (dc.kind == DcKind::Memory) {
    s.bitmap = StockBitmap();
    ++s.bitmap->selectedIn;
  }
  ReleaseSelections(dc.state);
  dc.state = std::move(s);
}

// Memory DCs measure their selected bitmap (1 by 1 when none is selected), other DCs measure their
// device (0 by 0 when there is none).
SIZE DeviceContext::PageSize() const {
  if (kind == DcKind::Memory) return state.bitmap ? state.bitmap->so->sizlBitmap : SIZE{1, 1};
  return device ? device->PageSize() : SIZE{0, 0};
}

// Three sources are tried in order: the DC's own device, the device a memory DC was made
// compatible with, then a fixed display description.
int DeviceContext::Caps(int index) const {
  if (device) return DeviceCapsOf(*device, index);
  if (compatibleWith) {
    // A memory DC made from a printer DC measures like the printer, but draws on its bitmap.
    switch (index) {
      case TECHNOLOGY: return DT_RASPRINTER;
      case BITSPIXEL: return state.bitmap ? state.bitmap->bpp : 1;
      case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
      default: return DeviceCapsOf(*compatibleWith, index);
    }
  }
  // Screen size comes from the system metrics; a result that is not positive falls back to 1024 by
  // 768.
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(1);
  if (w <= 0) w = 1024;
  if (h <= 0) h = 768;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch: a 1920-pixel screen gives lround(1920 * 25.4 / 96) = 508.
    case HORZSIZE: return static_cast<int>(std::lround(w * 25.4 / 96));
    case VERTSIZE: return static_cast<int>(std::lround(h * 25.4 / 96));
    case HORZRES: return w;
    case VERTRES: return h;
    // A memory DC reports its bitmap's depth; without a bitmap it reports 32.
    case BITSPIXEL: return state.bitmap ? state.bitmap->bpp : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return TC_CP_STROKE | TC_RA_ABLE;
    case CLIPCAPS: return 1;
    default: return 0;
  }
}

}  // namespace winplat::gdi

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  auto dc = std::make_shared<DeviceContext>();
  dc->kind = DcKind::Memory;
  if (hdc) {
    auto src = FindDc(hdc);
    if (!src) return nullptr;
    // A source without a device passes on its own compatibility target, so a memory DC made from
    // another memory DC still measures like the first printer.
    dc->compatibleWith = src->device ? src->device : src->compatibleWith;
  }
  InitDcState(*dc);
  return AddDc(dc);
}

// On a printer DC any open document is aborted before the device is closed; the handle is then
// removed, and the selection counts are released by the destructor once the last reference goes.
BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->device) {
    if (dc->device->inDoc) AbortDoc(hdc);
    ClosePrintDevice(*dc->device, hdc);
  }
  HandleTable::Instance().Remove(HandleId(hdc), HandleKind::DeviceContext);
  return TRUE;
}

// Pushes a copy of the live state that shares its bitmap, so the selection count goes up by one to
// match the release that RestoreDC or the destructor does later; returns the new depth, which
// RestoreDC accepts as a number.
int WINAPI SaveDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  if (dc->state.bitmap) ++dc->state.bitmap->selectedIn;
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int saved) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative counts from the newest saved state, positive names one by its number.
  int target = saved < 0 ? depth + saved + 1 : saved;
  if (saved == 0 || target < 1 || target > depth) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // States newer than the target are thrown away with their bitmap counts released; the target
  // then replaces the live state, so it leaves the stack and the depth becomes target - 1.
  while (static_cast<int>(dc->saved.size()) > target) {
    ReleaseSelections(dc->saved.back());
    dc->saved.pop_back();
  }
  ReleaseSelections(dc->state);
  dc->state = std::move(dc->saved.back());
  dc->saved.pop_back();
  return TRUE;
}

// Returns 0 for an unknown handle.
int WINAPI GetDeviceCaps(HDC hdc, int index) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  return dc->Caps(index);
}
