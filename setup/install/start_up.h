// The installer's start-up: one instance at a time, and the resumption after the upgrade
// reboot; then the wizard's first page.
#pragma once

#include <afxwin.h>

#include <functional>

namespace install {

constexpr char kInstanceMutex[] = "PreventSecondRV4400InstallInstance";

// Runs start-up for the application; `firstPage(resumed)` runs the wizard's first page (the
// printer-name page after the upgrade reboot, else the welcome page). Always FALSE, so the
// framework ends the program when the pages have returned.
BOOL StartUp(CWinApp& app, const std::function<void(bool resumed)>& firstPage);

}  // namespace install
