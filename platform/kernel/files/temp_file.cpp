// GetTempPath and GetTempFileName.
#include "file_common.h"

#include <win/system.h>
#include <winplat/machine/machine.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

using namespace winplat;
using namespace winplat::files;

namespace {

std::u16string TempFolder() {
  // Windows looks at TMP, then TEMP, then the user's profile, then the Windows folder.
  for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    WCHAR value[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    // 0 means unset or empty; a result of MAX_PATH or more is the size needed, so that variable is
    // too long and is skipped.
    if (n == 0 || n >= MAX_PATH) continue;
    // A value FullWinPath cannot resolve falls through to the next variable.
    if (auto full = FullWinPath(std::u16string_view(value, n))) return *full;
  }
  return Machine().windowsDir;
}

std::u16string WithSlash(std::u16string path) {
  // An empty path becomes "\".
  if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) path += u'\\';
  return path;
}

std::u16string Hex(unsigned n) {
  char digits[16];
  // Upper-case hex with no leading zeros: 26 gives "1A".
  std::snprintf(digits, sizeof digits, "%X", n);
  return FromUtf8(digits);
}

// Shared by all threads; a search with no number given starts just after the last name created.
std::atomic<unsigned> g_next{0};

// The name "<path>\<first three of prefix><hex>.TMP"; with no number given, the first that
// can be created anew, which is created.
UINT TempName(std::u16string_view path, std::u16string_view prefix, UINT unique, std::u16string* out) {
  // Path "C:\T", prefix "abcd" and number 0x1A give "C:\T\abc1A.TMP".
  std::u16string base = WithSlash(std::u16string(path)) + std::u16string(prefix.substr(0, 3));
  // Only the low 16 bits count: 0x12345 becomes 0x2345, and 0x10000 becomes 0, which asks for a
  // search.
  unique &= 0xFFFF;
  // A given number only forms the name; no file is made or checked.
  if (unique) {
    *out = base + Hex(unique) + u".TMP";
    return unique;
  }
  unsigned start = g_next.load();
  if (start == 0) {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // When no name has been made yet, the starting number mixes the tick count with the process
    // id.
    start = static_cast<unsigned>(ticks ^ (getpid() << 4));
  }
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    unsigned n = (start + tries) & 0xFFFF;
    // 0 is skipped, because a return of 0 means failure.
    if (n == 0) continue;
    std::u16string name = base + Hex(n) + u".TMP";
    // CREATE_NEW fails on an existing file, so two searches that start at the same number cannot
    // both take it.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      g_next = n + 1;
      *out = name;
      SetLastError(NO_ERROR);
      return n;
    }
    DWORD error = GetLastError();
    // Any other error, such as a missing folder, ends the search and leaves that error set.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

}  // namespace

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return Deliver(WithSlash(TempFolder()), lpBuffer, nBufferLength);
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return Deliver(WideToAnsi(WithSlash(TempFolder())), lpBuffer, nBufferLength);
}

UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view path = WideView(lpPathName);
  // The limit leaves room for the rest of the name: a backslash, 3 prefix characters, up to 4 hex
  // digits, ".TMP" and a terminator make 13.
  if (path.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  std::u16string name;
  UINT n = TempName(path, WideView(lpPrefixString), uUnique, &name);
  // The buffer is written only when a number came back.
  if (n) CopyField(*reinterpret_cast<WCHAR(*)[MAX_PATH]>(lpTempFileName), std::u16string_view(name));
  return n;
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Here the limit counts the ANSI bytes of the path.
  if (std::strlen(lpPathName) > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  std::u16string name;
  UINT n = TempName(AnsiToWide(lpPathName), AnsiToWide(lpPrefixString), uUnique, &name);
  if (n) CopyField(*reinterpret_cast<CHAR(*)[MAX_PATH]>(lpTempFileName), std::string_view(WideToAnsi(name)));
  return n;
}
