// Restarting Windows at the end of a setup program's work.
#pragma once

#include <win/windows.h>

namespace setup {

// Restarts the machine at once, closing programs without asking. On NT versions the
// process's shutdown privilege is enabled first, which ExitWindowsEx requires there.
BOOL RestartWindows(BOOL nt);

}  // namespace setup
