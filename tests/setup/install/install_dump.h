// What the installer's tests read of the machine: its dump after an installation as the
// golden files hold it (file sizes are left out, because the package's own programs differ
// between build types), and the installer's Run value.
#pragma once

#include <win/windows.h>
#include <machine_dump.h>
#include <winplat/machine/paths.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace installtest {

inline std::string InstalledMachineDump() { return rvtest::MachineDumpWithoutFileSizes(); }

// The dump without what the spooler keeps for itself and leaves behind when a printer, a
// driver or a monitor goes again: its printer-id counter, its keys left empty and a win.ini
// that holds only section names. Neither the user nor an uninstaller sees these.
inline std::string WithoutSpoolerTraces(const std::string& dump) {
  const std::string print = "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\";
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string winIniPath = std::string(windows) + "\\win.ini";
  bool emptyWinIni = true;
  if (auto winIni = winplat::ResolveWinPathA(winIniPath.c_str())) {
    std::ifstream ini(winIni->host);
    for (std::string line; std::getline(ini, line);)
      if (!line.empty() && line != "\r" && line[0] != '[') emptyWinIni = false;
  }
  // From the end, so that a key whose only subkeys were empty is empty too.
  std::vector<std::string> kept;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string& line = *it;
    if (line.rfind("\"NextPrinterId\"=", 0) == 0) continue;
    if (emptyWinIni && line == winIniPath) continue;
    if (line.rfind(print, 0) == 0 && line.back() == ']') {
      const std::string* next = kept.empty() ? nullptr : &kept.back();
      std::string inside = line.substr(0, line.size() - 1) + "\\";
      bool hasValues = next && !next->empty() && (*next)[0] == '"';
      bool hasSubkeys = next && next->rfind(inside, 0) == 0;
      if (!hasValues && !hasSubkeys) continue;
    }
    kept.push_back(line);
  }
  std::string out;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) out += *it + "\n";
  return out;
}

// The dump without the printer ids: failed runs before on the same machine used up ids, as the
// spooler's counter never goes back, and how many depends on where each of them stopped.
inline std::string WithoutPrinterIds(const std::string& dump) {
  std::istringstream in(dump);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("\"NextPrinterId\"=", 0) == 0) continue;
    if (line.rfind("\"PrinterId\"=", 0) == 0 || line.rfind("  PrinterId = ", 0) == 0) line = line.substr(0, line.find('=') + 1);
    out += line + "\n";
  }
  return out;
}

// The golden dump of an installation on this version (RV_UPDATE_GOLDEN=1 rewrites it with
// `dump`).
inline std::string GoldenInstallDump(const std::string& os, const std::string& dump) {
  std::string file = std::string(RV_GOLDEN_DIR) + "/install-" + os + ".dump";
  const char* update = std::getenv("RV_UPDATE_GOLDEN");
  if (update && *update == '1') std::ofstream(file, std::ios::binary | std::ios::trunc) << dump;
  std::ifstream in(file, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  return golden.str();
}

// Whether the Run value of the installer's restart after the upgrade reboot is there.
inline bool RestartValueSet() {
  HKEY run = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &run) != ERROR_SUCCESS)
    return false;
  bool set = RegQueryValueExA(run, "Hadrel RV4400Install", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(run);
  return set;
}

}  // namespace installtest
