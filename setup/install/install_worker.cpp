#include "install_worker.h"

#include "copy_files.h"
#include "install_paths.h"
#include "install_strings.h"
#include "register_printer.h"
#include "system_settings.h"

namespace install {
namespace {

// A failed run takes away what it added: files and a driver without an uninstall entry are
// out of the uninstaller's reach.
UINT Failed(InstallJob& job) {
  UndoInstall(job.added);
  Post(job, 6, 0);
  return 0;
}

}  // namespace

LPARAM StepCount(int osClass) {
  switch (osClass) {
    case 1: return 37;
    case 2: return 68;
    case 3:
    case 4: return 48;
    default: return 0;
  }
}

UINT InstallWorker(LPVOID parameter) {
  auto& job = *static_cast<InstallJob*>(parameter);
  auto& w = Wizard();
  Post(job, 0, StepCount(job.osClass));
  Post(job, 1, 0);
  // Paths are built only from a name the spooler and the file system both take.
  if (!InstallFolder(w.printerName)) {
    MessageBoxA(job.notify, LoadText(kBadPrinterName).c_str(), nullptr, MB_OK);
    return Failed(job);
  }
  if (w.portName.size() > kPortNameMax || (w.connection == 3 && !SharedPrinterPath(w.portName))) return Failed(job);
  // Without a file set nothing would register: the installation ends before it touches the
  // machine, so that no uninstaller is left behind without an installation to remove.
  if (!HasFileSet(job.osClass)) return Failed(job);
  if (!CopyProgramFiles(job) || !CopySystemFiles(job)) return Failed(job);
  Post(job, 2, 0);
  if (w.replacePrinter && PrinterNamed(w.printerName)) DeleteNamedPrinter(w.printerName);
  if (w.connection != 0) {
    if (!RegisterPrinter(job)) return Failed(job);
  } else {
    if (!RegisterUsbDriver(job)) return Failed(job);
    bool ownEvent = !job.usbEvent;
    if (ownEvent) job.usbEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    Post(job, 5, 0);
    WaitForSingleObject(job.usbEvent, INFINITE);
    if (ownEvent) {
      CloseHandle(job.usbEvent);
      job.usbEvent = nullptr;
    }
    if (!w.installSucceeded) {
      Post(job, 6, 1);  // the driver stays for a printer plugged in later
      return 0;
    }
    Post(job, 5, 1);
  }
  Post(job, 3, 0);
  if (!CreateShortcuts(job) || !WriteUninstallKey(job)) return Failed(job);
  Post(job, 4, 0);
  return 1;
}

}  // namespace install
