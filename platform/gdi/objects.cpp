// Object handles: stock objects, selection into DCs, DeleteObject and GetObject.
#include <winplat/gdi/gdi_dc.h>
#include <winplat/text/text.h>
#include <winplat/text/codepage.h>

#include <array>
#include <cstring>
#include <mutex>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

std::shared_ptr<GdiObject> FindAnyObject(HGDIOBJ h) { return FindObject<GdiObject>(h); }

namespace {

// Builds a new object for a stock index, or returns null for an index with no stock object. Stock
// pens have zero width, and stock brushes carry no hatch.
std::shared_ptr<GdiObject> MakeStock(int index) {
  auto pen = [](UINT style, COLORREF c) {
    auto p = std::make_shared<PenObject>();
    p->pen = LOGPEN{style, POINT{0, 0}, c};
    return p;
  };
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObject>();
    b->brush = LOGBRUSH{style, c, 0};
    return b;
  };
  auto font = [](const char16_t* face, LONG height, bool fixed) {
    auto f = std::make_shared<FontObject>();
    f->font.lfHeight = height;
    f->font.lfWeight = FW_NORMAL;
    f->font.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    std::u16string_view v(face);
    std::copy(v.begin(), v.end(), f->font.lfFaceName);
    return f;
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, 0xFFFFFF);
    case LTGRAY_BRUSH: return brush(BS_SOLID, 0xC0C0C0);
    case GRAY_BRUSH: return brush(BS_SOLID, 0x808080);
    case DKGRAY_BRUSH: return brush(BS_SOLID, 0x404040);
    case BLACK_BRUSH: return brush(BS_SOLID, 0x000000);
    case NULL_BRUSH: return brush(BS_NULL, 0);
    // These are only the colours the DC_BRUSH and DC_PEN stock objects are created with. The
    // per-DC colours are kept separately in dcBrushColor and dcPenColor.
    case DC_BRUSH: return brush(BS_SOLID, 0xFFFFFF);
    case WHITE_PEN: return pen(PS_SOLID, 0xFFFFFF);
    case BLACK_PEN: return pen(PS_SOLID, 0x000000);
    case NULL_PEN: return pen(PS_NULL, 0);
    case DC_PEN: return pen(PS_SOLID, 0x000000);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(u"Courier New", 16, true);
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(u"Arial", 16, false);
    // A negative lfHeight asks for the character height rather than the cell height.
    case DEFAULT_GUI_FONT: return font(u"MS Shell Dlg", -11, false);
    default: return nullptr;
  }
}

}  // namespace

// The function-local static is built once, on the first call, even if several threads call it at
// the same time. It is a 1x1, 1-bit bitmap that is registered as stock.
std::shared_ptr<BitmapObject> StockBitmap() {
  static std::shared_ptr<BitmapObject> b = [] {
    auto bm = MakeBitmap(1, 1, 1, nullptr, true);
    bm->stock = true;
    AddObject(bm);
    return bm;
  }();
  return b;
}

}  // namespace winplat::gdi

// Stock objects are created lazily, one per index, and then cached. The mutex makes sure two
// threads never create and register two objects for the same slot. An index outside 0–19 returns
// null, as does an index that MakeStock rejects. Because nothing is cached for such an index, it
// is tried again on every call.
HGDIOBJ WINAPI GetStockObject(int index) {
  static std::mutex m;
  static std::array<std::shared_ptr<GdiObject>, 20> stock;
  if (index < 0 || index >= 20) return nullptr;
  std::lock_guard lock(m);
  if (!stock[index]) {
    auto o = MakeStock(index);
    if (!o) return nullptr;
    o->stock = true;
    AddObject(o);
    stock[index] = o;
  }
  return stock[index]->handle;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  auto o = FindAnyObject(object);
  if (!o) return FALSE;
  // Deleting a stock object reports success but leaves it registered, so its handle stays valid.
  if (o->stock) return TRUE;
  if (auto b = std::dynamic_pointer_cast<BitmapObject>(o); b && b->selectedIn) {
    // A bitmap selected into a memory DC stays until it is deselected.
    return FALSE;
  }
  // DCs keep what they have selected alive until they select something else.
  HandleTable::Instance().Remove(HandleId(object), HandleKind::GdiObject);
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
  auto any = HandleTable::Instance().FindAny(HandleId(object));
  // DC handles share the same table, so this lookup answers for DCs as well as for GDI objects.
  // Memory DCs report OBJ_MEMDC.
  if (auto dc = std::dynamic_pointer_cast<DeviceContext>(any)) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  if (auto o = std::dynamic_pointer_cast<GdiObject>(any)) return o->Type();
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// A null buffer asks for the size, so the full record size is returned. Otherwise the first
// min(size, recordSize) bytes are copied. For example, a 10-byte buffer receives the first 10
// bytes of a 16-byte LOGPEN, and 10 is returned. A size of 0 returns 0.
static int CopyOut(const void* record, int recordSize, int size, LPVOID buffer) {
  if (!buffer) return recordSize;
  int n = std::min(size, recordSize);
  if (n <= 0) return 0;
  std::memcpy(buffer, record, n);
  return n;
}

static int GetObjectCommon(HANDLE object, int size, LPVOID buffer, bool wide) {
  auto o = FindAnyObject(object);
  if (!o) return 0;
  if (size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (o->Type()) {
    case OBJ_PEN: return CopyOut(&static_cast<PenObject&>(*o).pen, sizeof(LOGPEN), size, buffer);
    case OBJ_BRUSH: return CopyOut(&static_cast<BrushObject&>(*o).brush, sizeof(LOGBRUSH), size, buffer);
    case OBJ_FONT: {
      const LOGFONTW& f = static_cast<FontObject&>(*o).font;
      if (wide) return CopyOut(&f, sizeof(LOGFONTW), size, buffer);
      LOGFONTA a{};
      // The fields before the face name have the same layout in LOGFONTA and LOGFONTW, so they are
      // copied raw. Only the face name needs conversion.
      std::memcpy(&a, &f, offsetof(LOGFONTA, lfFaceName));
      std::string face = WideToAnsi(WideView(f.lfFaceName));
      // Because a starts zero-initialised and at most LF_FACESIZE-1 bytes are copied, the last
      // byte of the name stays a terminator.
      std::strncpy(a.lfFaceName, face.c_str(), LF_FACESIZE - 1);
      return CopyOut(&a, sizeof(LOGFONTA), size, buffer);
    }
    case OBJ_BITMAP: {
      auto& b = static_cast<BitmapObject&>(*o);
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b.so->sizlBitmap.cx;
      ds.dsBm.bmHeight = b.so->sizlBitmap.cy;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bpp);
      if (b.dibSection) {
        // DIB rows are padded to 4 bytes. Example: a width of 10 at 24 bpp is 240 bits,
        // (240+31)/32 gives 8 dwords, which is 32 bytes.
        ds.dsBm.bmWidthBytes = ((b.so->sizlBitmap.cx * b.bpp + 31) / 32) * 4;
        ds.dsBm.bmBits = b.so->pvBits;
        ds.dsBmih = b.dibHeader;
        // A buffer large enough for a DIBSECTION gets the whole record. A smaller buffer gets only
        // the BITMAP at its head.
        int n = size >= static_cast<int>(sizeof(DIBSECTION)) ? sizeof(DIBSECTION) : sizeof(BITMAP);
        return CopyOut(&ds, n, size, buffer);
      }
      // Device-dependent rows are padded to 2 bytes. The same 240 bits give (240+15)/16, which is
      // 15 words or 30 bytes.
      ds.dsBm.bmWidthBytes = ((b.so->sizlBitmap.cx * b.bpp + 15) / 16) * 2;
      return CopyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
    }
    // Regions have no record that can be copied out, so they fail the same way as unknown types.
    case OBJ_REGION:
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
  }
}

int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer) { return GetObjectCommon(object, size, buffer, true); }
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) { return GetObjectCommon(object, size, buffer, false); }

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  auto o = FindAnyObject(object);
  if (!o) return nullptr;
  DcState& s = dc->state;
  switch (o->Type()) {
    case OBJ_PEN: {
      // The previous handle is returned so the caller can select it back later.
      HGDIOBJ old = s.pen->handle;
      s.pen = std::static_pointer_cast<PenObject>(o);
      return old;
    }
    case OBJ_BRUSH: {
      HGDIOBJ old = s.brush->handle;
      s.brush = std::static_pointer_cast<BrushObject>(o);
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = s.font->handle;
      s.font = std::static_pointer_cast<FontObject>(o);
      return old;
    }
    case OBJ_BITMAP: {
      auto b = std::static_pointer_cast<BitmapObject>(o);
      if (dc->kind != DcKind::Memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      // Selecting the bitmap that is already current returns its handle and leaves the selection
      // count untouched.
      if (b == s.bitmap) return b->handle;
      // A bitmap lives in one memory DC at a time.
      if (b->selectedIn && !b->stock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      HGDIOBJ old = s.bitmap->handle;
      // selectedIn counts the DCs that hold the bitmap, and DeleteObject refuses while it is
      // nonzero. The stock bitmap is exempt from the one-DC rule, so its count can exceed one.
      --s.bitmap->selectedIn;
      s.bitmap = b;
      ++b->selectedIn;
      // A new surface resets the clip to the whole of it.
      s.clip.reset();
      // Mapping extents depend on the surface, so they are recomputed for the new bitmap's size.
      ApplyMapModeExtents(*dc);
      return old;
    }
    case OBJ_REGION: {
      int r = SelectClipRgn(hdc, static_cast<HRGN>(object));
      // Selecting a region goes through SelectClipRgn. Its int result is returned cast to a
      // handle, not a region handle.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return nullptr;
  }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen->handle;
    case OBJ_BRUSH: return dc->state.brush->handle;
    case OBJ_FONT: return dc->state.font->handle;
    // Only the bitmap slot is checked for null, since non-memory DCs may have no bitmap.
    case OBJ_BITMAP: return dc->state.bitmap ? dc->state.bitmap->handle : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->state.dcBrushColor;
  // Only the low 24 bits are kept, so 0x01FF8000 is stored as 0xFF8000. The previous colour is
  // returned.
  dc->state.dcBrushColor = color & 0xFFFFFF;
  return old;
}

COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->state.dcPenColor;
  // The pen colour is masked the same way, and the previous colour is returned.
  dc->state.dcPenColor = color & 0xFFFFFF;
  return old;
}
