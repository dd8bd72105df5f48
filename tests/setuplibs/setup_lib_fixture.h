// A fresh machine with a setup library copied into it, loaded and bound by export names as
// the installer and the previous model's uninstaller bind them.
#pragma once

#include <win/windows.h>

#include <machine_fixture.h>

#include <string>
#include <vector>

namespace setuplibs {

class SetupLibTest : public rvtest::MachineTest {
 protected:
  void TearDown() override;
  // Copies the package's library into C:\Setup and loads it from there.
  HMODULE Load(const char* fileName);
  template <class Fn>
  Fn Bind(HMODULE module, const char* name) {
    auto proc = reinterpret_cast<Fn>(GetProcAddress(module, name));
    EXPECT_NE(proc, nullptr) << name;
    return proc;
  }
  // The machine as another user: an administrator or not.
  void SetAdmin(bool admin);

 private:
  std::vector<HMODULE> loaded_;
};

// The bytes of a file of the machine; empty when it cannot be read.
std::string ReadMachineFile(const std::string& winPath);
void WriteMachineFile(const std::string& winPath, const std::string& bytes);
bool MachineFileExists(const std::string& winPath);

}  // namespace setuplibs
