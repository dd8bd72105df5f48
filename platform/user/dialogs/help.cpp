// WinHelp and HtmlHelp: the machine has no help viewer, so each request is recorded for the
// tests and answered as a viewer that took it would answer.
#include <win/help.h>
#include <win/htmlhelp.h>
#include <winplat/text/codepage.h>
#include <winplat/user/help_testing.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <mutex>

using namespace winplat;

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::vector<help_testing::HelpRequest>& Log() {
  static std::vector<help_testing::HelpRequest> log;
  return log;
}
const bool g_resetOnReload = [] {
  OnMachineReload([] { help_testing::Clear(); });
  return true;
}();

void Record(const char* api, HWND caller, std::u16string file, UINT command, ULONG_PTR data) {
  std::lock_guard guard(Lock());
  Log().push_back({api, caller, std::move(file), command, data});
}

}  // namespace

namespace winplat::help_testing {
std::vector<HelpRequest> Requests() {
  std::lock_guard guard(Lock());
  return Log();
}
void Clear() {
  std::lock_guard guard(Lock());
  Log().clear();
}
}  // namespace winplat::help_testing

BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  // Only quitting may name no file.
  if (!lpszHelp && uCommand != HELP_QUIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Record("WinHelpW", hWndMain, std::u16string(WideView(lpszHelp)), uCommand, dwData);
  return TRUE;
}

BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  if (!lpszHelp && uCommand != HELP_QUIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Record("WinHelpA", hWndMain, lpszHelp ? AnsiToWide(lpszHelp) : std::u16string(), uCommand, dwData);
  return TRUE;
}

// No viewer window comes up, so there is no window to return.
HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  Record("HtmlHelpW", hwndCaller, std::u16string(WideView(pszFile)), uCommand, dwData);
  return nullptr;
}

HWND WINAPI HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  Record("HtmlHelpA", hwndCaller, pszFile ? AnsiToWide(pszFile) : std::u16string(), uCommand, dwData);
  return nullptr;
}
