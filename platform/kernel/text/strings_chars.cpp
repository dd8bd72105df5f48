// Character case and class: CharUpper/CharLower, CharNext/CharPrev, IsDBCSLeadByte.
#include <win/strings.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

namespace {

// A pointer value below 0x10000 is a character rather than an address, as CharUpper's
// single-character form uses it; (LPSTR)0x61 stands for 'a'.
bool IsSingleChar(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

// A page counts as double-byte when 0x81 is one of its lead bytes.
bool IsDoubleBytePage(UINT cp) { return winplat::IsLeadByte(cp, 0x81); }

// Case of one single-byte character of the ANSI page; double-byte pages change ASCII only.
BYTE ConvertAnsiByte(BYTE b, bool upper, UINT cp) {
  // ASCII bytes are changed by arithmetic, without decoding.
  if (b < 0x80) {
    if (upper && b >= 'a' && b <= 'z') return b - ('a' - 'A');
    if (!upper && b >= 'A' && b <= 'Z') return b + ('a' - 'A');
    return b;
  }
  if (IsDoubleBytePage(cp)) return b;
  char in = static_cast<char>(b);
  // A high byte is decoded strictly, has its case changed, and is encoded back. If any step fails
  // to give exactly one character, the byte stays as it was; for example, a letter whose partner
  // is not on the page encodes with the default and is left alone.
  auto wide = winplat::DecodeBytes(cp, std::string_view(&in, 1), true);
  if (!wide || wide->size() != 1) return b;
  char16_t c = upper ? winplat::UpcaseChar((*wide)[0]) : winplat::DowncaseChar((*wide)[0]);
  bool usedDefault = false;
  std::string back = winplat::EncodeText(cp, std::u16string_view(&c, 1), '?', &usedDefault);
  return (!usedDefault && back.size() == 1) ? static_cast<BYTE>(back[0]) : b;
}

// Converts count bytes in place (or up to the terminator when count is -1), stepping over
// double-byte characters; returns the bytes covered.
DWORD ConvertAnsi(LPSTR s, long count, bool upper) {
  if (!s) return 0;
  UINT cp = winplat::ResolveCodePage(CP_ACP);
  long i = 0;
  // A negative count stops at the terminator; otherwise exactly count bytes are visited, zeros
  // included.
  for (; count < 0 ? s[i] != 0 : i < count; ++i) {
    BYTE b = static_cast<BYTE>(s[i]);
    // A lead byte in the last position has no trail, so it is converted as a single byte.
    bool hasTrail = count < 0 ? s[i + 1] != 0 : i + 1 < count;
    // Both bytes of a pair are skipped unchanged but still counted in the result.
    if (winplat::IsLeadByte(cp, b) && hasTrail) {
      ++i;
      continue;
    }
    s[i] = static_cast<char>(ConvertAnsiByte(b, upper, cp));
  }
  return static_cast<DWORD>(i);
}

DWORD ConvertWide(LPWSTR s, long count, bool upper) {
  if (!s) return 0;
  long i = 0;
  // Each unit is mapped on its own, with no regard to surrogate pairs.
  for (; count < 0 ? s[i] != 0 : i < count; ++i) s[i] = upper ? winplat::UpcaseChar(s[i]) : winplat::DowncaseChar(s[i]);
  return static_cast<DWORD>(i);
}

LPSTR CharCaseA(LPSTR s, bool upper) {
  if (IsSingleChar(s)) {
    // The character is the low byte of the pointer value.
    BYTE b = static_cast<BYTE>(reinterpret_cast<uintptr_t>(s));
    UINT cp = winplat::ResolveCodePage(CP_ACP);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(ConvertAnsiByte(b, upper, cp)));
  }
  ConvertAnsi(s, -1, upper);
  return s;
}

LPWSTR CharCaseW(LPWSTR s, bool upper) {
  if (IsSingleChar(s)) {
    WCHAR c = static_cast<WCHAR>(reinterpret_cast<uintptr_t>(s));
    c = upper ? winplat::UpcaseChar(c) : winplat::DowncaseChar(c);
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c));
  }
  ConvertWide(s, -1, upper);
  return s;
}

}  // namespace

LPSTR WINAPI CharUpperA(LPSTR lpsz) { return CharCaseA(lpsz, true); }
LPSTR WINAPI CharLowerA(LPSTR lpsz) { return CharCaseA(lpsz, false); }
LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return CharCaseW(lpsz, true); }
LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return CharCaseW(lpsz, false); }
DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength) { return ConvertAnsi(lpsz, cchLength, true); }
DWORD WINAPI CharLowerBuffA(LPSTR lpsz, DWORD cchLength) { return ConvertAnsi(lpsz, cchLength, false); }
DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) { return ConvertWide(lpsz, cchLength, true); }
DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) { return ConvertWide(lpsz, cchLength, false); }

LPSTR WINAPI CharNextA(LPCSTR lpsz) {
  if (!lpsz) return nullptr;
  LPSTR p = const_cast<LPSTR>(lpsz);
  // At the terminator the pointer does not move.
  if (!*p) return p;
  // A lead byte followed by the terminator advances one byte, so the walk never passes the end.
  if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) return p + 2;
  return p + 1;
}

LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  // When current is null or not after start, start itself is returned.
  if (!lpszStart || !lpszCurrent || lpszCurrent <= lpszStart) return const_cast<LPSTR>(lpszStart);
  // Double-byte text can only be walked forwards.
  LPCSTR p = lpszStart;
  for (;;) {
    // The walk goes forward from start, with a zero byte stepping one. Example with 0x81 as a lead
    // byte: for "A\x81\x40B" and current at 'B' (offset 3), p goes 0 then 1, next reaches 3, and
    // offset 1 is returned.
    LPCSTR next = *p ? CharNextA(p) : p + 1;
    if (next >= lpszCurrent) return const_cast<LPSTR>(p);
    p = next;
  }
}

// The test uses the ANSI page.
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return winplat::IsLeadByte(CP_ACP, TestChar) ? TRUE : FALSE; }

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  // FALSE also means "not a lead byte", so only the last error distinguishes an unsupported page.
  if (!winplat::IsSupportedCodePage(CodePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return winplat::IsLeadByte(CodePage, TestChar) ? TRUE : FALSE;
}
