// A fresh machine per test with the program's framework state set up as its start would,
// judge.dll in the machine's system folder and bound, and the window layer's records cleared.
#pragma once

#include <win/windows.h>
#include <winplat/user/user_testing.h>

#include <machine_fixture.h>

#include <string>
#include <vector>

namespace olduninstalltest {

class OldUninstallTest : public rvtest::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The texts of the message boxes shown so far, as UTF-8.
  std::vector<std::string> Boxes() const;
};

// Copies a file of the package into the machine.
void CopyFromPackage(const char* fileName, const std::string& winPath);
bool MachineFileExists(const std::string& winPath);
// GBK text of the program as UTF-8, for readable expectations.
std::string Utf8(const char* ansi);
// Writes the window, rendered with its children, as a colour PNG under the build folder.
void WriteWindowPng(HWND window, const std::string& fileName);

}  // namespace olduninstalltest
