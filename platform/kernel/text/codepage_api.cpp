// MultiByteToWideChar/WideCharToMultiByte and the code-page queries, over winplat::codepage.
#include <win/strings.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cstring>

namespace {

// Sets the thread's last error and returns 0, the failure result of both conversions, so each
// check can return it directly.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// UTF-7 and UTF-8 accept only MB_ERR_INVALID_CHARS or WC_ERR_INVALID_CHARS and take no default
// character, so both conversions branch on this test.
bool IsUtf(UINT cp) { return cp == CP_UTF8 || cp == CP_UTF7; }

// The two-call protocol: a zero-sized buffer asks for the size; a short one is an error,
// yet gets the part that fits, as Windows leaves it.
template <class C>
int Deliver(const std::basic_string<C>& text, C* out, int capacity) {
  // For 5 converted units: capacity 0 returns 5 and writes nothing; capacity 3 copies 3 units and
  // returns 0 with ERROR_INSUFFICIENT_BUFFER; capacity 8 copies 5 units and returns 5. No
  // terminator is added here.
  int needed = static_cast<int>(text.size());
  if (capacity == 0) return needed;
  if (needed > capacity) {
    std::memcpy(out, text.data(), static_cast<size_t>(capacity) * sizeof(C));
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(out, text.data(), text.size() * sizeof(C));
  return needed;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  // A null output buffer is accepted only with a zero capacity, which is the size query.
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr))
    return Fail(ERROR_INVALID_PARAMETER);
  // Support is checked on the caller's value, before it is resolved.
  if (!winplat::IsSupportedCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER);
  UINT cp = winplat::ResolveCodePage(CodePage);
  const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  // Three cases are refused: a flag outside the four known ones, a flag other than
  // MB_ERR_INVALID_CHARS on a UTF page, or both composition flags together.
  if ((dwFlags & ~known) || (IsUtf(cp) && (dwFlags & ~MB_ERR_INVALID_CHARS)) ||
      ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE)))
    return Fail(ERROR_INVALID_FLAGS);
  // With -1 the terminator is counted, so the decoded text and the output end in a zero unit; an
  // explicit count converts exactly those bytes and adds no terminator.
  size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  auto wide = winplat::DecodeBytes(cp, std::string_view(lpMultiByteStr, length), dwFlags & MB_ERR_INVALID_CHARS);
  // An empty result from DecodeBytes is reported as no translation.
  if (!wide) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(*wide, lpWideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr))
    return Fail(ERROR_INVALID_PARAMETER);
  if (!winplat::IsSupportedCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER);
  UINT cp = winplat::ResolveCodePage(CodePage);
  const DWORD known = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_ERR_INVALID_CHARS | WC_COMPOSITECHECK |
                      WC_NO_BEST_FIT_CHARS;
  if (dwFlags & ~known) return Fail(ERROR_INVALID_FLAGS);
  if (IsUtf(cp)) {
    // UTF-8 represents everything, so it takes no default character.
    if (lpDefaultChar || lpUsedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & ~WC_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
  }
  // The length rule is the same as in MultiByteToWideChar: -1 includes the terminator.
  size_t length = cchWideChar == -1 ? winplat::WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  std::u16string_view text(lpWideCharStr, length);
  if (IsUtf(cp) && (dwFlags & WC_ERR_INVALID_CHARS)) {
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      // D83D DE00 is a valid pair and both units are skipped together; DE00 alone, or D83D at the
      // end or before a non-low unit, fails the whole call.
      bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
      if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
      else if (high || low) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
  }
  // A null default and a default whose first byte is zero both give '?'.
  char defaultChar = lpDefaultChar && *lpDefaultChar ? *lpDefaultChar : '?';
  bool usedDefault = false;
  std::string bytes = winplat::EncodeText(cp, text, defaultChar, &usedDefault);
  // The flag is stored before Deliver, so it is set even when the buffer then proves too short.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return Deliver(bytes, lpMultiByteStr, cbMultiByte);
}

// Both pages come from the machine settings and are not validated here.
UINT WINAPI GetACP(void) { return winplat::Machine().ansiCodePage; }
UINT WINAPI GetOEMCP(void) { return winplat::Machine().oemCodePage; }

BOOL WINAPI IsValidCodePage(UINT CodePage) {
  // The pseudo pages (CP_ACP and friends) name no code page of their own.
  return CodePage > CP_THREAD_ACP && winplat::IsSupportedCodePage(CodePage) ? TRUE : FALSE;
}
