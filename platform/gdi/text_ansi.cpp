// The "A" forms of the text calls: strings through the machine's ANSI code page, metrics and
// enumerated fonts as their ANSI records.
#include <win/windows.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace winplat;

namespace {

std::u16string Wide(LPCSTR text, int count) {
  if (!text || count <= 0) return {};
  return AnsiToWide(std::string_view(text, static_cast<size_t>(count)));
}

// The first two-byte code of the ANSI page stands for characters beyond a byte; the ANSI
// record says so in its character range.
void NarrowMetrics(const TEXTMETRICW& w, TEXTMETRICA* a) {
  std::memcpy(a, &w, offsetof(TEXTMETRICA, tmFirstChar));
  a->tmFirstChar = 0x20;
  a->tmLastChar = 0xFF;
  a->tmDefaultChar = 0x1F;
  a->tmBreakChar = 0x20;
  a->tmItalic = w.tmItalic;
  a->tmUnderlined = w.tmUnderlined;
  a->tmStruckOut = w.tmStruckOut;
  a->tmPitchAndFamily = w.tmPitchAndFamily;
  a->tmCharSet = w.tmCharSet;
}

void NarrowLogFont(const LOGFONTW& w, LOGFONTA* a) {
  std::memcpy(a, &w, offsetof(LOGFONTA, lfFaceName));
  CopyAnsiField(a->lfFaceName, LF_FACESIZE, WideView(w.lfFaceName));
}

void NarrowField(BYTE* out, size_t size, const WCHAR* text) {
  CopyAnsiField(reinterpret_cast<char*>(out), size, std::u16string_view(text, WideLength(text)));
}

// What an ANSI enumeration hands its callback: the records of the Ex form, which hold those
// of the plain one at their start.
struct AnsiFont {
  ENUMLOGFONTEXA font{};
  NEWTEXTMETRICEXA metrics{};
};

AnsiFont NarrowEnumerated(const LOGFONTW* lf, const TEXTMETRICW* tm) {
  // The wide enumeration reports ENUMLOGFONTEXW and NEWTEXTMETRICEXW records.
  auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
  auto* ntm = reinterpret_cast<const NEWTEXTMETRICEXW*>(tm);
  AnsiFont a;
  NarrowLogFont(elf->elfLogFont, &a.font.elfLogFont);
  NarrowField(a.font.elfFullName, LF_FULLFACESIZE, elf->elfFullName);
  NarrowField(a.font.elfStyle, LF_FACESIZE, elf->elfStyle);
  NarrowField(a.font.elfScript, LF_FACESIZE, elf->elfScript);
  NarrowMetrics(ntm->ntmTm.tm, &a.metrics.ntmTm.tm);
  a.metrics.ntmTm.ntmFlags = ntm->ntmTm.ntmFlags;
  a.metrics.ntmTm.ntmSizeEM = ntm->ntmTm.ntmSizeEM;
  a.metrics.ntmTm.ntmCellHeight = ntm->ntmTm.ntmCellHeight;
  a.metrics.ntmTm.ntmAvgWidth = ntm->ntmTm.ntmAvgWidth;
  a.metrics.ntmFontSig = ntm->ntmFontSig;
  return a;
}

struct AnsiCallback {
  FONTENUMPROCA proc;
  LPARAM lParam;
};

int CALLBACK ForwardNarrowed(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM lParam) {
  auto* callback = reinterpret_cast<const AnsiCallback*>(lParam);
  AnsiFont a = NarrowEnumerated(lf, tm);
  return callback->proc(&a.font.elfLogFont, &a.metrics.ntmTm.tm, type, callback->lParam);
}

}  // namespace

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  if (!text && count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string w = Wide(text, static_cast<int>(count));
  // A per-character advance array counts bytes; double-byte characters take their first one's.
  std::vector<INT> wdx;
  if (dx && text) {
    UINT cp = ResolveCodePage(RV_CP_ACP);
    for (UINT i = 0; i < count; ++i) {
      INT adv = dx[i];
      if (IsLeadByte(cp, static_cast<BYTE>(text[i])) && i + 1 < count) adv += dx[++i];
      wdx.push_back(adv);
    }
    wdx.resize(w.size(), 0);
  }
  return ExtTextOutW(hdc, x, y, options, rect, w.c_str(), static_cast<UINT>(w.size()), dx ? wdx.data() : nullptr);
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  if (count < 0 || (!text && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string w = Wide(text, count);
  return GetTextExtentPoint32W(hdc, w.c_str(), static_cast<int>(w.size()), size);
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32A(hdc, text, count, size);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  TEXTMETRICW w;
  if (!tm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!GetTextMetricsW(hdc, &w)) return FALSE;
  NarrowMetrics(w, tm);
  return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int count, LPSTR face) {
  int chars = GetTextFaceW(hdc, 0, nullptr);
  if (chars <= 0) return 0;
  std::vector<WCHAR> wide(static_cast<size_t>(chars) + 1, 0);
  GetTextFaceW(hdc, chars + 1, wide.data());
  std::string name = WideToAnsi(WideView(wide.data()));
  if (!face) return static_cast<int>(name.size() + 1);
  if (count <= 0) return 0;
  CopyAnsiField(face, static_cast<size_t>(count), WideView(wide.data()));
  return static_cast<int>(std::strlen(face));
}

int WINAPI EnumFontFamiliesExA(HDC hdc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM lParam, DWORD flags) {
  if (!font || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LOGFONTW w{};
  std::memcpy(&w, font, offsetof(LOGFONTA, lfFaceName));
  std::u16string family = AnsiToWide(std::string_view(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE)));
  family.resize(std::min<size_t>(family.size(), LF_FACESIZE - 1));
  std::copy(family.begin(), family.end(), w.lfFaceName);
  AnsiCallback callback{proc, lParam};
  return EnumFontFamiliesExW(hdc, &w, ForwardNarrowed, reinterpret_cast<LPARAM>(&callback), flags);
}

int WINAPI EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string name = AnsiToWide(family);
  AnsiCallback callback{proc, lParam};
  return EnumFontFamiliesW(hdc, family ? name.c_str() : nullptr, ForwardNarrowed, reinterpret_cast<LPARAM>(&callback));
}
