// The uninstaller's steps: one kind of artefact each, free functions that the worker, the
// dialog and the pass after the reboot call. No step shows a message or stops the removal:
// what cannot be removed stays and the next step runs.
#pragma once

#include "uninstall_job.h"

#include <win/windows.h>

namespace uninstall {

constexpr char kModelDriver[] = "Hadrel RV4400";
constexpr char kLanguageMonitor[] = "Hadrel RV4400 Language Monitor";
constexpr char kLanguageMonitorKey[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Hadrel RV4400 Language Monitor";

// 1: 95/98, 2: NT 4 or earlier, 3: 2000 or later, -1: Me and anything else.
int GetOsKind();

// Printers, driver, monitor and port.
BOOL DeletePrinterByName(LPCSTR printerName);
BOOL DeleteModelDriver();
BOOL DeleteLanguageMonitor();
BOOL DeleteModelPort(LPCSTR portName, DWORD portFlags);

// One row per local printer of the driver: its name and its port.
struct MODEL_PRINTER_ROW {
  char printerName[64];
  char portName[64];
};
static_assert(sizeof(MODEL_PRINTER_ROW) == 128);
// The number of local printers of the driver (any case); with a table, their rows, at most
// `rows` of them.
int ListModelPrinters(LPCSTR driverName, MODEL_PRINTER_ROW* table, int rows);
BOOL ModelPrinterExists(LPCSTR driverName, LPCSTR printerName);
// TRUE unless the printer's queue is known to be empty: a printer that cannot be opened or
// asked counts as busy, so no queue is run over (the dialog has refused a user without the
// rights to open it before).
BOOL PrinterHasJobs(LPCSTR printerName);
// The printer's port (into a kPortNameSize buffer) and its flags; names compare without case.
BOOL GetPrinterPortInfo(LPCSTR printerName, LPSTR portName, DWORD* portFlags);

// Files.
BOOL DeleteFileForced(LPCSTR path);
BOOL DeleteDriverFiles(const UNINSTALL_JOB* job);
BOOL DeleteColorProfile(const UNINSTALL_JOB* job);
BOOL DeleteOemInf(const UNINSTALL_JOB* job);
BOOL DeleteProgramFiles(const UNINSTALL_JOB* job);
BOOL DeleteLockedDriverFiles();

// Registry and shortcuts.
BOOL DeleteShortcuts(const UNINSTALL_JOB* job);
BOOL RegDeleteKeyTree(HKEY root, LPCSTR path);
BOOL DeleteUninstallKey();
// Whether the uninstall entry of this program's folder name is there (again).
BOOL UninstallKeyExists();
// FALSE when the user may not change the machine's settings (not an administrator): then
// nothing of the removal would succeed but the user's own links.
BOOL MayChangeMachine();
enum RunKeyMode { kRunDelete = 0, kRunSet = 1, kRunQuery = 2 };
BOOL RunKeyEntry(int mode);

// The end: restart, and the self-deletion.
BOOL RebootAfterUninstall();
BOOL WriteResourceToFile(HMODULE module, UINT id, LPCSTR path);
// Writes SelfErase beside the install folder and starts it through rundll32 on this
// program; FALSE (nothing started) when the library could not be written whole, with
// ERROR_SHARING_VIOLATION when another SelfErase still held it after a wait.
BOOL LaunchSelfErase();

}  // namespace uninstall
