// Creating pens, brushes and fonts.
#include <winplat/gdi/gdi_objects.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  // The width goes in lopnWidth.x, and the y part is left at zero.
  LOGPEN p{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&p);
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
  // Any style value numerically above PS_INSIDEFRAME is rejected before anything is created.
  if (!pen || pen->lopnStyle > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<PenObject>();
  p->pen = *pen;
  // The high byte of the colour is cleared. A negative width is clamped to 0 on the next line.
  p->pen.lopnColor &= 0xFFFFFF;
  if (p->pen.lopnWidth.x < 0) p->pen.lopnWidth.x = 0;
  // Styled pens wider than one pixel draw solid, as on Windows.
  if (p->pen.lopnWidth.x > 1 && (pen->lopnStyle & PS_STYLE_MASK) >= PS_DASH &&
      (pen->lopnStyle & PS_STYLE_MASK) <= PS_DASHDOTDOT)
    p->pen.lopnStyle = PS_SOLID;
  return static_cast<HPEN>(AddObject(p));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  LOGBRUSH b{BS_SOLID, color, 0};
  return CreateBrushIndirect(&b);
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH b{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
  return CreateBrushIndirect(&b);
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  auto src = FindObject<BitmapObject>(bitmap);
  if (!src) return nullptr;
  auto b = std::make_shared<BrushObject>();
  // lbHatch keeps the caller's bitmap handle, so GetObject reports it, even though painting uses
  // the copy made below.
  b->brush = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)};
  // The brush keeps its own copy, so the bitmap may be deleted afterwards.
  b->pattern = CopyBitmap(*src);
  // Only device-dependent 1-bit bitmaps are marked monoPattern. A 1-bit DIB section is not marked.
  b->monoPattern = src->bpp == 1 && !src->dibSection;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  if (!packedDib) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* info = static_cast<const BITMAPINFO*>(packedDib);
  size_t bitsBytes = 0, headerBytes = 0;
  // DibSizes gives the header size, colour table included. The pixel bits are taken to start right
  // after it in the packed block.
  if (!DibSizes(info->bmiHeader, &bitsBytes, &headerBytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bm = BitmapFromDib(info, static_cast<const BYTE*>(packedDib) + headerBytes, 0, usage);
  if (!bm) return nullptr;
  auto b = std::make_shared<BrushObject>();
  // For this style, lbColor holds the colour usage and lbHatch holds the caller's pointer.
  b->brush = LOGBRUSH{BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packedDib)};
  b->pattern = bm;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (brush->lbStyle) {
    // For the pattern styles, lbHatch is read as a bitmap handle or as a packed-DIB pointer, and
    // the brush is built by the matching creator.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch), brush->lbColor);
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      // Hatch indexes from 0 through HS_DIAGCROSS are accepted, and anything larger is rejected.
      if (brush->lbHatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  auto b = std::make_shared<BrushObject>();
  b->brush = *brush;
  // As with pens, the high byte of the colour is cleared.
  b->brush.lbColor &= 0xFFFFFF;
  return static_cast<HBRUSH>(AddObject(b));
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_shared<FontObject>();
  f->font = *font;
  // Forcing the last character to zero turns an unterminated face name into a 31-character one.
  f->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(f));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTW w{};
  std::memcpy(&w, font, offsetof(LOGFONTA, lfFaceName));
  // strnlen stops at LF_FACESIZE, so an unterminated ANSI name is not overread. Conversion can
  // change the length, so the result is cut to LF_FACESIZE-1 afterwards, leaving the zeroed tail
  // of w as the terminator.
  std::u16string face = AnsiToWide(std::string(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE)));
  face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), w.lfFaceName);
  return CreateFontIndirectW(&w);
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  // The DWORD flags are narrowed to BYTE, and the trailing {} zero-fills the face name.
  LOGFONTW f{height,
             width,
             escapement,
             orientation,
             weight,
             static_cast<BYTE>(italic),
             static_cast<BYTE>(underline),
             static_cast<BYTE>(strikeOut),
             static_cast<BYTE>(charSet),
             static_cast<BYTE>(outPrecision),
             static_cast<BYTE>(clipPrecision),
             static_cast<BYTE>(quality),
             static_cast<BYTE>(pitchAndFamily),
             {}};
  auto v = WideView(face);
  // At most LF_FACESIZE-1 characters are copied, so the zero-filled tail keeps the name
  // terminated.
  std::copy(v.begin(), v.begin() + std::min<size_t>(v.size(), LF_FACESIZE - 1), f.lfFaceName);
  return CreateFontIndirectW(&f);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  // The ANSI face name is converted first, and all other arguments pass through unchanged.
  std::u16string w = AnsiToWide(face);
  return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, w.c_str());
}
