#include "install_undo.h"

#include "install_state.h"

#include <win/windows.h>

namespace install {
namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";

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

std::vector<std::string> FolderNames(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

void UndoInstall(InstallUndo& added) {
  DeleteFiles(added.files);
  if (!added.printer.empty()) {
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (OpenPrinterA(added.printer.data(), &h, &defaults)) {
      DeletePrinter(h);
      ClosePrinter(h);
    }
  }
  if (!added.port.empty()) DeletePortA(nullptr, nullptr, added.port.data());
  if (added.driverAdded)
    DeletePrinterDriverA(nullptr, added.environment.data(), const_cast<char*>(kModelName));
  for (auto it = added.monitors.rbegin(); it != added.monitors.rend(); ++it)
    DeleteMonitorA(nullptr, added.environment.data(), it->data());
  if (!added.uninstallKey.empty()) {
    HKEY root = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_WRITE, &root) == ERROR_SUCCESS) {
      RegDeleteKeyA(root, added.uninstallKey.c_str());
      RegCloseKey(root);
    }
  }
  DeleteFiles(added.files);  // those the printer's driver held
  // What a program still has loaded goes at the restart the failure message asks for.
  for (auto& file : added.files) MoveFileExA(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  for (auto it = added.folders.rbegin(); it != added.folders.rend(); ++it) RemoveDirectoryA(it->c_str());
  added = InstallUndo{};
}

}  // namespace install
