// A fresh machine of each version as a program finds it: the keys it opens, the monitors and
// their libraries, the Spooler service, and the whole machine as `rvmachine dump` shows it
// (golden files; RV_UPDATE_GOLDEN=1 rewrites them after a deliberate change).
#include "machine_fixture.h"

#include <win/windows.h>
#include <winplat/machine/dump.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Version {
  const char* os;
  bool nt;
  std::vector<std::string> monitors;  // name and library, in EnumMonitors' order by name
};

const Version kVersions[] = {
    {"95", false, {"Local Port=localmon.dll"}},
    {"98", false, {"Local Port=localmon.dll"}},
    {"me", false, {"Local Port=localmon.dll"}},
    {"nt4", true, {"Local Port=localmon.dll"}},
    {"2000", true, {"Local Port=localspl.dll", "Standard TCP/IP Port=tcpmon.dll", "USB Monitor=usbmon.dll"}},
    {"xp", true, {"Local Port=localspl.dll", "Standard TCP/IP Port=tcpmon.dll", "USB Monitor=usbmon.dll"}},
    {"vista", true, {"Local Port=localspl.dll", "Standard TCP/IP Port=tcpmon.dll", "USB Monitor=usbmon.dll"}},
};

class FreshMachine : public rvtest::MachineTest, public ::testing::WithParamInterface<Version> {
 protected:
  std::string Os() const override { return GetParam().os; }
};

TEST_P(FreshMachine, HoldsTheKeysMonitorsAndServicesItsVersionShips) {
  const Version& v = GetParam();
  // The keys an installer opens without creating them.
  const std::pair<HKEY, const char*> keys[] = {
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall"},
      {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
  };
  for (auto& [root, path] : keys) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(root, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    if (key) RegCloseKey(key);
  }

  DWORD needed = 0, count = 0;
  EnumMonitorsA(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumMonitorsA(nullptr, 2, buffer.data(), needed, &needed, &count)) << GetLastError();
  std::vector<std::string> monitors;
  for (DWORD i = 0; i < count; ++i) {
    auto& m = reinterpret_cast<MONITOR_INFO_2A*>(buffer.data())[i];
    monitors.push_back(std::string(m.pName) + "=" + m.pDLLName);
    // The library lies in the system folder, where AddMonitor looks for it.
    std::string file = winplat::ToUtf8(winplat::Machine().systemDir) + "\\" + m.pDLLName;
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << file;
  }
  std::sort(monitors.begin(), monitors.end());
  EXPECT_EQ(monitors, v.monitors);

  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!v.nt) {
    EXPECT_EQ(scm, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    return;
  }
  ASSERT_NE(scm, nullptr);
  SC_HANDLE spooler = OpenServiceA(scm, "Spooler", SERVICE_QUERY_STATUS);
  ASSERT_NE(spooler, nullptr);
  SERVICE_STATUS status{};
  EXPECT_TRUE(QueryServiceStatus(spooler, &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  CloseServiceHandle(spooler);
  CloseServiceHandle(scm);
}

TEST_P(FreshMachine, DumpsAsItsGoldenFile) {
  std::ostringstream dump;
  winplat::DumpMachine(dump);
  std::string file = std::string(RV_GOLDEN_DIR) + "/fresh-" + GetParam().os + ".dump";
  const char* update = std::getenv("RV_UPDATE_GOLDEN");
  if (update && *update == '1') std::ofstream(file, std::ios::binary | std::ios::trunc) << dump.str();
  std::ifstream in(file, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump.str(), golden.str()) << "a fresh machine changed; review, then rerun with RV_UPDATE_GOLDEN=1";
}

INSTANTIATE_TEST_SUITE_P(Versions, FreshMachine, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string("os") + info.param.os; });

}  // namespace
