// The names the uninstaller takes from its own path. The installer puts it in
// "<drive>:\Program Files\Hadrel\<printer>\RV44UIS.exe"; a path of any other shape (a copy
// elsewhere, a name too long for the job record) gives no names, and nothing is removed by
// them. A short (8.3) path is read in its long form first.
#pragma once

#include <win/windows.h>

#include <string>

namespace uninstall {

constexpr char kProgramName[] = "RV44UIS.exe";

struct OwnNames {
  std::string path;     // the program's full long path
  std::string folder;   // the install folder, no trailing backslash
  std::string maker;    // "<drive>:\Program Files\Hadrel\", with its trailing backslash
  std::string printer;  // the install folder's name: the printer's name at installation
};

// The names for a given path; false when the path is not of the installer's shape.
bool NamesFromPath(const std::string& path, OwnNames* names);
// The names for this program; false when its path cannot be read or is not of the shape.
bool OwnNamesOfProgram(OwnNames* names);
// Replaces the program's own path for this process (headless runs: there is no program file).
void SetOwnPathForTesting(std::string path);

}  // namespace uninstall
