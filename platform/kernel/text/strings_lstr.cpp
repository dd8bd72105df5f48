// lstrlen, lstrcpy(n), lstrcat, lstrcmp(i). A null string is treated as Windows' fault
// handler leaves it: length 0, a null result for copies, and sorted before every string.
#include <win/strings.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

namespace {

template <class C>
int Length(const C* s) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return static_cast<int>(n);
}

template <class C>
C* Copy(C* dst, const C* src) {
  if (!dst || !src) return nullptr;
  size_t n = static_cast<size_t>(Length(src));
  std::memmove(dst, src, (n + 1) * sizeof(C));
  return dst;
}

// Copies at most max-1 characters and always terminates when max > 0.
template <class C>
C* CopyN(C* dst, const C* src, int max) {
  if (!dst || !src) return nullptr;
  C* d = dst;
  int left = max;
  while (left > 1 && *src) {
    *d++ = *src++;
    --left;
  }
  if (left != 0) *d = 0;
  return dst;
}

template <class C>
C* Concat(C* dst, const C* src) {
  if (!dst || !src) return nullptr;
  Copy(dst + Length(dst), src);
  return dst;
}

int Sign(long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int NullOrder(const void* a, const void* b) {
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

// One character of an ANSI string: the lead byte in the high byte of a double-byte one.
// Single bytes keep the low byte zero, and trail bytes are never zero, so comparing these
// values orders strings byte by byte while a trail byte is never case-folded.
unsigned NextAnsiChar(const unsigned char*& p, UINT cp, bool fold) {
  unsigned b = *p++;
  if (winplat::IsLeadByte(cp, static_cast<BYTE>(b)) && *p) return (b << 8 | *p++) << 8;
  if (fold && b >= 'A' && b <= 'Z') b += 'a' - 'A';
  return b << 16;
}

int CompareAnsi(LPCSTR a, LPCSTR b, bool fold) {
  if (!a || !b) return NullOrder(a, b);
  UINT cp = winplat::ResolveCodePage(CP_ACP);
  auto* p = reinterpret_cast<const unsigned char*>(a);
  auto* q = reinterpret_cast<const unsigned char*>(b);
  for (;;) {
    if (!*p || !*q) return Sign(static_cast<long>(*p) - static_cast<long>(*q));
    unsigned x = NextAnsiChar(p, cp, fold), y = NextAnsiChar(q, cp, fold);
    if (x != y) return x < y ? -1 : 1;
  }
}

int CompareWide(LPCWSTR a, LPCWSTR b, bool fold) {
  if (!a || !b) return NullOrder(a, b);
  for (;; ++a, ++b) {
    WCHAR x = fold ? winplat::DowncaseChar(*a) : *a;
    WCHAR y = fold ? winplat::DowncaseChar(*b) : *b;
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

}  // namespace

int WINAPI lstrlenA(LPCSTR lpString) { return Length(lpString); }
int WINAPI lstrlenW(LPCWSTR lpString) { return Length(lpString); }
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) { return Copy(lpString1, lpString2); }
LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) { return Copy(lpString1, lpString2); }
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return CopyN(lpString1, lpString2, iMaxLength);
}
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return CopyN(lpString1, lpString2, iMaxLength);
}
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) { return Concat(lpString1, lpString2); }
LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) { return Concat(lpString1, lpString2); }
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) { return CompareAnsi(lpString1, lpString2, false); }
int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWide(lpString1, lpString2, false); }
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) { return CompareAnsi(lpString1, lpString2, true); }
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWide(lpString1, lpString2, true); }
