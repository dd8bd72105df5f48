// GetShortPathName and GetLongPathName: each component of an existing path turned into its
// short or long name; components that have no other name keep the caller's spelling.
#include "file_common.h"

#include <winplat/text/text.h>

using namespace winplat;
using namespace winplat::files;

namespace {

// Rewrites each component of `path`; the path must exist. nullopt with the error set.
std::optional<std::u16string> Rewrite(std::u16string_view path, bool toShort) {
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  Tables tables;
  auto whole = ResolveWinPath(path);
  if (!whole) return std::nullopt;
  // A missing last component gives ERROR_FILE_NOT_FOUND; a missing folder before it gives
  // ERROR_PATH_NOT_FOUND.
  if (!whole->exists) {
    SetLastError(whole->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  auto isSep = [](char16_t c) { return c == u'\\' || c == u'/'; };
  // The lead ("C:\", "C:", "\" or nothing) stays as given.
  size_t start = 0;
  // "C:\a" starts at 3, "C:a" at 2, "\a" at 1 and "a" at 0.
  if (path.size() >= 2 && path[1] == u':') start = 2;
  if (start < path.size() && isSep(path[start])) ++start;
  std::u16string out(path.substr(0, start));
  std::u16string walked = out;
  size_t i = start;
  while (i < path.size()) {
    size_t end = i;
    while (end < path.size() && !isSep(path[end])) ++end;
    // Empty parts from doubled separators are kept, so "a\\b" stays doubled.
    std::u16string part(path.substr(i, end - i));
    walked += part;
    std::u16string spelled = part;
    if (!part.empty() && part != u"." && part != u"..") {
      // Each component is resolved through the path up to and including it, so a short name
      // earlier in the path is already understood.
      auto here = ResolveWinPath(walked);
      if (here && here->exists) {
        std::string leaf = here->host.filename().string();
        std::u16string longName = FromUtf8(leaf);
        if (toShort) {
          // A short name replaces the part only when one exists; a part that already is a valid
          // short name keeps the caller's spelling.
          std::u16string shortName = ShortNameOf(tables, here->host.parent_path(), leaf);
          if (!shortName.empty()) spelled = shortName;
        } else if (!EqualsNoCase(longName, part)) {
          spelled = longName;
        }
      }
    }
    out += spelled;
    if (end < path.size()) {
      // Every separator is written as a backslash, and a trailing one is kept.
      out += u'\\';
      walked += u'\\';
    }
    i = end + 1;
  }
  return out;
}

// A null input path sets ERROR_INVALID_PARAMETER and returns 0.
DWORD Wide(LPCWSTR in, LPWSTR out, DWORD size, bool toShort) {
  if (!in) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto result = Rewrite(WideView(in), toShort);
  return result ? Deliver(*result, out, size) : 0;
}

DWORD Ansi(LPCSTR in, LPSTR out, DWORD size, bool toShort) {
  if (!in) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The ANSI path is turned into UTF-16, rewritten, and turned back before it is delivered.
  auto result = Rewrite(AnsiToWide(in), toShort);
  return result ? Deliver(WideToAnsi(*result), out, size) : 0;
}

}  // namespace

// The Short forms pass true and the Long forms pass false to the shared helpers.
DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
  return Wide(lpszLongPath, lpszShortPath, cchBuffer, true);
}
DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  return Ansi(lpszLongPath, lpszShortPath, cchBuffer, true);
}
DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  return Wide(lpszShortPath, lpszLongPath, cchBuffer, false);
}
DWORD WINAPI GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
  return Ansi(lpszShortPath, lpszLongPath, cchBuffer, false);
}
