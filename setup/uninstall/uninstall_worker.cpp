#include "uninstall_worker.h"

#include "uninstall_steps.h"

namespace uninstall {
namespace {

void Post(const UNINSTALL_JOB& job, WPARAM code, LPARAM argument) {
  if (job.dialog) PostMessageA(job.dialog, WM_UNINSTALLPROGRESS, code, argument);
}

// What every case ends with: the installation's own files, links and entry.
void RemoveInstallation(const UNINSTALL_JOB& job) {
  DeleteOemInf(&job);
  DeleteProgramFiles(&job);
  DeleteShortcuts(&job);
  DeleteUninstallKey();
}

}  // namespace

UINT UninstallWorker(LPVOID parameter) {
  const auto& job = *static_cast<const UNINSTALL_JOB*>(parameter);
  if (job.printerCount == 0) {
    // No printer of the model is left: the driver and everything shared go, after a restart.
    Post(job, kProgressStart, 100);
    DeleteModelDriver();
    ReportStep(&job);
    DeleteLanguageMonitor();
    ReportStep(&job);
    DeleteDriverFiles(&job);
    RemoveInstallation(job);
    RunKeyEntry(kRunSet);
    ReportStep(&job);
    Post(job, kProgressDone, 1);
  } else if (job.printerCount == 1 && job.printerExists) {
    // The last printer of the model.
    Post(job, kProgressStart, 40);
    DeletePrinterByName(job.printerName);
    ReportStep(&job);
    DeleteModelDriver();
    ReportStep(&job);
    DeleteLanguageMonitor();
    ReportStep(&job);
    DeleteModelPort(job.portName, job.portFlags);
    ReportStep(&job);
    DeleteDriverFiles(&job);
    DeleteColorProfile(&job);
    RemoveInstallation(job);
    RunKeyEntry(kRunSet);
    ReportStep(&job);
    Post(job, kProgressDone, 1);
  } else if (job.printerExists) {
    // Another printer of the model stays, and with it the driver and the shared files.
    Post(job, kProgressStart, 40);
    DeletePrinterByName(job.printerName);
    ReportStep(&job);
    DeleteModelPort(job.portName, job.portFlags);
    ReportStep(&job);
    RemoveInstallation(job);
    Post(job, kProgressDone, 0);
  } else {
    Post(job, kProgressStart, 40);
    RemoveInstallation(job);
    Post(job, kProgressDone, 0);
  }
  return 1;
}

}  // namespace uninstall
