// The installer's effects outside the spooler: shortcuts, the uninstall entry, the Run
// values, the language monitor's key, the Spooler service, Spool32.exe and the reboot.
#pragma once

#include "install_state.h"

namespace install {

// Link names, shared with the uninstaller.
constexpr const char* kLinkNames[] = {"Status Monitor", "Help documents", "Uninstall"};
constexpr char kRestartValue[] = "Hadrel RV4400Install";

BOOL CreateShortcuts(InstallJob& job);
BOOL WriteUninstallKey(InstallJob& job);
// Removes the uninstall entry of that name (the subkey WriteUninstallKey created).
void DeleteUninstallKey(const std::string& name);
enum RunValueMode { kRunDelete = 0, kRunSet = 1, kRunQuery = 2 };
BOOL InstallRunValue(int mode);
BOOL DeleteUninstallRunValue();
BOOL WriteMonitorKey(int osClass);
void DeleteMonitorKey();
BOOL StopSpooler();
BOOL StartSpooler();
BOOL ToggleSpoolerStartType();
// Automatic or demand start, whatever the service had of the two.
BOOL SetSpoolerStartType(DWORD startType);
BOOL KillSpool32();
BOOL RebootSystem(int osClass);

}  // namespace install
