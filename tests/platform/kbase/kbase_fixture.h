// A fresh machine whose machine.ini a test can edit before the calls read it.
#pragma once

#include "machine_fixture.h"

#include <winplat/machine/machine.h>

#include <functional>

namespace kbase {

class KernelMachineTest : public rvtest::MachineTest {
 protected:
  void Configure(const std::function<void(winplat::MachineConfig&)>& edit) {
    winplat::MachineConfig config = winplat::Machine();
    edit(config);
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
    winplat::ReloadMachine();
  }
  void UseAnsiPage(UINT cp) {
    Configure([cp](winplat::MachineConfig& c) { c.ansiCodePage = cp; });
  }
};

}  // namespace kbase
