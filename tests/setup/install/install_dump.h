// What the installer's tests read of the machine: its dump after an installation as the
// golden files hold it (file sizes are left out, because the package's own programs differ
// between build types), and the installer's Run value.
#pragma once

#include <win/windows.h>
#include <machine_dump.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace installtest {

inline std::string InstalledMachineDump() { return rvtest::MachineDumpWithoutFileSizes(); }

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
