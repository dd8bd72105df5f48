// Recognises three applications by the window class of the active window or its parent.
// The window calls are taken from user32 when the library is used: a process without
// windows simply has no application to recognise.
#include "enable/pdev.h"

namespace {

typedef HWND(WINAPI* PFN_GetActiveWindow)(void);
typedef HWND(WINAPI* PFN_GetParent)(HWND);
typedef int(WINAPI* PFN_GetClassNameW)(HWND, LPWSTR, int);

constexpr int kClassChars = 50;

WCHAR Fold(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

bool PrefixMatches(LPCWSTR text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    if (!*text || Fold(*text) != Fold(static_cast<WCHAR>(*prefix))) return false;
  }
  return true;
}

DWORD ClassOf(PFN_GetClassNameW getClassName, HWND window, bool* read) {
  WCHAR name[kClassChars + 1] = {};
  *read = window && getClassName(window, name, kClassChars + 1) > 0;
  return *read ? MatchApplicationClass(name) : 0;
}

template <class F>
F Proc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

DWORD MatchApplicationClass(LPCWSTR className) {
  if (!className) return 0;
  if (PrefixMatches(className, "Illustrator")) return APP_ILLUSTRATOR;
  if (PrefixMatches(className, "VWClass500")) return APP_VWCLASS500;
  if (PrefixMatches(className, "PhotoShop")) return APP_PHOTOSHOP;
  return 0;
}

DWORD DetectApplication(void) {
  DWORD error = GetLastError();  // the detection never disturbs the caller
  DWORD answer = 0;
  HMODULE user = GetModuleHandleW(u"user32.dll");
  auto getActiveWindow = Proc<PFN_GetActiveWindow>(user, "GetActiveWindow");
  auto getParent = Proc<PFN_GetParent>(user, "GetParent");
  auto getClassName = Proc<PFN_GetClassNameW>(user, "GetClassNameW");
  if (getActiveWindow && getParent && getClassName) {
    HWND active = getActiveWindow();
    HWND parent = active ? getParent(active) : nullptr;
    bool read = false;
    answer = ClassOf(getClassName, active, &read);
    if (read && !answer) answer = ClassOf(getClassName, parent, &read);
  }
  SetLastError(error);
  return answer;
}
