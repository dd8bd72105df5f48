/*
 * Keeps the record of test-library entry calls, together with the fixture helpers that place a
 * built library on the test machine and load it. ModuleTestEvent is exported with C linkage, so
 * each entry call appends to the shared vector from EntryCalls and is echoed to stderr once
 * PrintEntryCalls has turned that on. LoadTestLib installs a fresh copy, loads it and keeps the
 * handle in loaded_ for TearDown to free.
 */
#include "module_fixture.h"

#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <cstdio>

namespace modtest {
namespace {
bool g_print = false;
}

std::vector<EntryCall>& EntryCalls() {
  // A function-local static, so the record exists before any entry point calls in and is shared by
  // all tests in the process.
  static std::vector<EntryCall> calls;
  return calls;
}

void PrintEntryCalls(bool on) { g_print = on; }

std::string Narrow(const std::u16string& text) { return winplat::ToUtf8(text); }

std::u16string ModuleFileName(HMODULE module) {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
  // n characters are copied; a failing call returns 0 and so gives an empty string.
  return std::u16string(buffer, n);
}

void ModuleTest::TearDown() {
  // Handles are freed newest first, then the record is cleared so the next test's counts start at
  // zero.
  for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) FreeLibrary(*it);
  loaded_.clear();
  EntryCalls().clear();
  rvtest::MachineTest::TearDown();
}

std::filesystem::path ModuleTest::Host(const std::u16string& winPath) const {
  auto resolved = winplat::ResolveWinPath(winPath);
  EXPECT_TRUE(resolved) << Narrow(winPath);
  return resolved ? resolved->host : std::filesystem::path();
}

std::filesystem::path ModuleTest::Install(const char* built, const std::u16string& winPath) {
  auto host = Host(winPath);
  std::filesystem::create_directories(host.parent_path());
  std::filesystem::copy_file(built, host, std::filesystem::copy_options::overwrite_existing);
  return host;
}

HMODULE ModuleTest::LoadTestLib(const std::u16string& winPath) {
  InstallTestLib(winPath);
  HMODULE module = LoadLibraryW(winPath.c_str());
  EXPECT_TRUE(module) << Narrow(winPath) << " error " << GetLastError();
  if (module) loaded_.push_back(module);
  return module;
}

}  // namespace modtest

extern "C" __attribute__((visibility("default"))) void ModuleTestEvent(const char* library, HINSTANCE module,
                                                                       DWORD reason, LPVOID reserved) {
  modtest::EntryCalls().push_back({library, module, reason, reserved});
  if (modtest::g_print) std::fprintf(stderr, "%s reason=%u reserved=%s\n", library, reason, reserved ? "set" : "null");
}
