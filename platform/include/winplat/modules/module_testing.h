// Test hooks of the module loader.
#pragma once

#include <string>

namespace winplat::test {

// Makes every module of this file name (any folder, the platform's system libraries
// included) absent: LoadLibrary and GetModuleHandle fail with ERROR_MOD_NOT_FOUND.
// A new machine (ReloadMachine) clears the list.
void SetModuleMissing(const std::u16string& fileName, bool missing);

// The Windows path the process's own module reports, in place of RV_PROGRAM; empty restores
// the default. Cleared by ReloadMachine.
void SetProgramPath(const std::u16string& winPath);

}  // namespace winplat::test
