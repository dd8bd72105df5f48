/*
 * Checks the user's printer name and paths, and finds the source, install, system and driver
 * folders. InstallFolder checks the name before it builds a path from it. SourceFolder prefers a
 * folder set by SetSourceFolder and otherwise uses the running program's own folder.
 */
#include "install_paths.h"

#include "install_state.h"

#include <win/windows.h>

#include <algorithm>
#include <cstring>

namespace install {

bool ValidPrinterName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Characters, not bytes: in a double-byte code page a trail byte may be 0x5C or 0x7C.
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.c_str(), static_cast<int>(name.size()), nullptr, 0);
  // n counts UTF-16 units; it is zero when MB_ERR_INVALID_CHARS rejects a bad double-byte
  // sequence.
  if (n <= 0 || static_cast<size_t>(n) > kPrinterNameMax) return false;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.c_str(), static_cast<int>(name.size()),
                      reinterpret_cast<LPWSTR>(wide.data()), n);
  if (wide.back() == u'.' || wide.back() == u' ') return false;
  for (char16_t c : wide)
    if (c < 0x20 || (c < 0x80 && std::strchr("\\,!:*?\"<>|/", static_cast<char>(c)))) return false;
  return true;
}

bool ValidNetworkPath(const std::string& path) {
  if (path.size() < 3 || path[0] != '\\') return false;
  // Counting from index 2 skips a leading pair of backslashes: "\\srv\lp" has one backslash there,
  // and "\\srv" has none.
  return std::count(path.begin() + 2, path.end(), '\\') == 1;
}

bool SharedPrinterPath(const std::string& path) {
  if (path.size() < 5 || path.compare(0, 2, "\\\\") != 0 || path[2] == '\\') return false;
  size_t share = path.find('\\', 2);
  // For "\\a\b", share is 3 and 4 < 5, and no backslash follows.
  return share != std::string::npos && share + 1 < path.size() && path.find('\\', share + 1) == std::string::npos;
}

namespace {
std::string& NamedSource() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetSourceFolder(std::string folder) {
  // An empty folder stays empty, so SourceFolder falls back to the program's folder.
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
  // Only the drive root, the first three characters such as "C:\", is kept.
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
