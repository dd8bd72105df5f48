#include "install_undo.h"

#include "install_state.h"
#include "register_printer.h"
#include "system_settings.h"

#include <win/windows.h>

namespace install {
namespace {

// The files that could not be deleted stay in the list.
void DeleteFiles(std::vector<std::string>& files) {
  std::vector<std::string> left;
  for (auto& file : files) {
    if (DeleteFileA(file.c_str())) continue;
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileA(file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) left.push_back(file);
  }
  files.swap(left);
}

}  // namespace

void UndoInstall(InstallUndo& added) {
  DeleteFiles(added.files);
  if (!added.printer.empty()) DeleteNamedPrinter(added.printer);
  if (!added.port.empty()) DeletePortA(nullptr, nullptr, added.port.data());
  if (added.driverAdded)
    DeletePrinterDriverA(nullptr, added.environment.data(), const_cast<char*>(kModelName));
  for (auto it = added.monitors.rbegin(); it != added.monitors.rend(); ++it)
    DeleteMonitorA(nullptr, added.environment.data(), it->data());
  if (!added.uninstallKey.empty()) DeleteUninstallKey(added.uninstallKey);
  DeleteFiles(added.files);  // those the printer's driver held
  // What a program still has loaded goes at the restart the failure message asks for.
  for (auto& file : added.files) MoveFileExA(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  for (auto it = added.folders.rbegin(); it != added.folders.rend(); ++it) RemoveDirectoryA(it->c_str());
  added = InstallUndo{};
}

}  // namespace install
