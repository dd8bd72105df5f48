// A fresh machine with the test libraries at hand, and the record of entry-point calls.
#pragma once

#include <win/windows.h>
#include <winplat/modules/module_testing.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace modtest {

struct EntryCall {
  std::string library;
  HINSTANCE module;
  DWORD reason;
  LPVOID reserved;
};

// Every entry call of the test libraries since the last Clear.
std::vector<EntryCall>& EntryCalls();
// Entry calls are also written to stderr (for the process-exit test).
void PrintEntryCalls(bool on);

class ModuleTest : public rvtest::MachineTest {
 protected:
  void TearDown() override;

  // Host file of a Windows path on the test machine.
  std::filesystem::path Host(const std::u16string& winPath) const;
  // Copies a built test library to a Windows path; returns the host file.
  std::filesystem::path Install(const char* built, const std::u16string& winPath);
  std::filesystem::path InstallTestLib(const std::u16string& winPath) { return Install(TEST_LIB, winPath); }

  // Loads TestLib.dll from a fresh copy at `winPath`; freed at tear-down.
  HMODULE LoadTestLib(const std::u16string& winPath = u"C:\\Program Files\\Hadrel\\TestLib.dll");

  std::vector<HMODULE> loaded_;
};

std::string Narrow(const std::u16string& text);
std::u16string ModuleFileName(HMODULE module);

}  // namespace modtest
