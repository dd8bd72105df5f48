// The machine's services for other platform areas and tools: the running state lives in a
// machine-wide side file (run/services.state), the configuration in the registry under
// HKLM\SYSTEM\CurrentControlSet\Services\<name>.
#pragma once

#include <win/winsvc.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::services {

// SERVICE_RUNNING or SERVICE_STOPPED; SERVICE_STOPPED for a service the machine lacks.
DWORD CurrentState(std::u16string_view name);
bool IsRunning(std::u16string_view name);
// Whether the print spooler answers: on NT versions the "Spooler" service runs; Windows
// 95/98/Me have no such service and the spooler is always there. Spooler calls made while it
// is stopped fail with RPC_S_SERVER_UNAVAILABLE.
bool SpoolerAvailable();
#ifndef RPC_S_SERVER_UNAVAILABLE
#define RPC_S_SERVER_UNAVAILABLE 1722L
#endif

struct ServiceInfo {
  std::u16string name;
  DWORD startType = SERVICE_DEMAND_START;
  DWORD state = SERVICE_STOPPED;
};
// Every service of the machine, by name.
std::vector<ServiceInfo> ListServices();

// What a boot does: every service whose start type is boot, system or automatic runs, the
// others are stopped. Logs one line per service when `log` is given.
void StartServicesAtBoot(std::ostream* log = nullptr);

}  // namespace winplat::services
