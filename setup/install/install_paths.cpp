#include "install_paths.h"

#include "install_state.h"

#include <win/windows.h>

#include <cstring>

namespace install {

bool ValidPrinterName(const std::string& name) {
  if (name.empty() || name.size() > kPrinterNameMax || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr("\\,!:*?\"<>|/", c)) return false;
  return true;
}

namespace {
std::string& NamedSource() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetSourceFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  NamedSource() = std::move(folder);
}

std::optional<std::string> SourceFolder() {
  if (!NamedSource().empty()) return NamedSource();
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::string full(path, n);
  size_t slash = full.find_last_of('\\');
  if (slash == std::string::npos) return std::nullopt;
  return full.substr(0, slash + 1);
}

std::optional<std::string> InstallFolder(const std::string& printerName) {
  if (!ValidPrinterName(printerName)) return std::nullopt;
  char windows[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  if (n < 3 || n >= MAX_PATH) return std::nullopt;
  return std::string(windows, 3) + "Program Files\\Hadrel\\" + printerName;
}

std::string SystemFolder() {
  char dir[MAX_PATH];
  UINT n = GetSystemDirectoryA(dir, MAX_PATH);
  return n && n < MAX_PATH ? std::string(dir, n) : std::string();
}

std::string DriverFolder() {
  char dir[MAX_PATH];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed)) return {};
  return dir;
}

}  // namespace install
