// OutputDebugString: recorded for the tests; with no debugger attached nothing else sees it.
#include <win/debug.h>
#include <winplat/text/codepage.h>
#include <winplat/process/debug_testing.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <mutex>

namespace {

// Guards the log, since output may arrive from any thread.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::vector<std::u16string>& Log() {
  static std::vector<std::u16string> log;
  return log;
}
// Runs during static initialisation to register a hook, so that each machine reload starts with an
// empty log.
const bool g_resetOnReload = [] {
  winplat::OnMachineReload([] { winplat::debug_testing::Clear(); });
  return true;
}();

void Record(std::u16string text) {
  std::lock_guard guard(Lock());
  Log().push_back(std::move(text));
}

}  // namespace

namespace winplat::debug_testing {
// Returns a copy made under the lock, so the caller can read it while other threads keep writing.
std::vector<std::u16string> Output() {
  std::lock_guard guard(Lock());
  return Log();
}
void Clear() {
  std::lock_guard guard(Lock());
  Log().clear();
}
}  // namespace winplat::debug_testing

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) { Record(std::u16string(winplat::WideView(lpOutputString))); }

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  // A null ANSI string is recorded as an empty entry rather than skipped.
  Record(lpOutputString ? winplat::AnsiToWide(lpOutputString) : std::u16string());
}
