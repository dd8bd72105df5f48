// The whole run of OldUnInstall: the previous model's printer, monitor, shortcuts and files.
#pragma once

#include <win/windows.h>

namespace olduninstall {

// FALSE when the user cancelled the file deletion; TRUE when the run came to any other end,
// after which the program ends with exit code 1.
BOOL RemoveOldModel();
// 1 when a local print monitor has the name (any case), 0 when none has or the list cannot
// be read, -10 when the list's buffer cannot be had.
int OldMonitorExists(LPCSTR monitorName);
// Deletes the links and their folder; FALSE (after the failure message) when the Programs
// folder cannot be read.
BOOL RemoveOldShortcuts();

// The exit code of every end but a cancellation.
inline constexpr UINT kEndExitCode = 1;

}  // namespace olduninstall
