// CopyInf: registers the INF with the Setup API and records, in Setup.ini, the name under
// which the system keeps the copy; the uninstaller deletes that copy by it.
#include "infnt.h"

#include <cstring>

namespace {

constexpr DWORD kCopyStyleNew = SP_COPY_NOOVERWRITE | SP_COPY_OEMINF_CATALOG_ONLY;
constexpr DWORD kCopyStyleReplace = SP_COPY_REPLACEONLY | SP_COPY_OEMINF_CATALOG_ONLY;

// out = a + b + c; false (ERROR_FILENAME_EXCED_RANGE) when the path would not fit MAX_PATH.
bool JoinPath(char (&out)[MAX_PATH], LPCSTR a, LPCSTR b, LPCSTR c = "") {
  if (!a || !b || !c) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int length = lstrlenA(a) + lstrlenA(b) + lstrlenA(c);
  if (length >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  lstrcpyA(out, a);
  lstrcatA(out, b);
  lstrcatA(out, c);
  return true;
}

}  // namespace

int WINAPI CopyInf(LPCSTR folder, LPCSTR infName) {
  char source[MAX_PATH];
  char setupIni[MAX_PATH];
  if (!JoinPath(source, folder, "\\Driver\\", infName) || !JoinPath(setupIni, folder, "\\Setup.ini")) return 0;
  char copied[MAX_PATH] = {};
  if (!SetupCopyOEMInfA(source, nullptr, SPOST_PATH, kCopyStyleNew, copied, sizeof copied, nullptr, nullptr)) {
    // Registered already: the replace-only copy decides, and names the copy it replaced.
    std::memset(copied, 0, sizeof copied);
    if (!SetupCopyOEMInfA(source, nullptr, SPOST_PATH, kCopyStyleReplace, copied, sizeof copied, nullptr, nullptr))
      return 0;
  }
  // The record holds this one key and nothing else: empty the file first.
  HANDLE file = CreateFileA(setupIni, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return WritePrivateProfileStringA("Inf", "Oem", copied, setupIni) ? 1 : 0;
}
