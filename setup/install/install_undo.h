// What one installation run added to the machine, and its removal when the run fails: a
// failed run leaves nothing the uninstaller could not find (it finds an installation only by
// its uninstall entry, which is written last).
#pragma once

#include <string>
#include <vector>

namespace install {

struct InstallUndo {
  std::vector<std::string> files;    // files this run created (none was there before)
  std::vector<std::string> folders;  // folders this run created, outer ones first
  std::vector<std::string> monitors;
  std::string environment;  // of the monitors and the driver
  bool driverAdded = false;
  std::string port;          // the local port this run added
  std::string printer;       // the printer this run added
  std::string uninstallKey;  // the uninstall entry's subkey, when this run created it
};

// Removes what the record holds, files first (their room lets the registry be written on a
// full disk), and empties it. A file a program still has loaded goes at the next restart.
void UndoInstall(InstallUndo& added);

}  // namespace install
