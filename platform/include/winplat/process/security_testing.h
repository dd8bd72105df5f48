// Tests see every security call and choose what it returns.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace winplat::security_testing {

struct Call {
  std::string function;  // "OpenProcessToken", "AdjustTokenPrivileges", ...
  std::string detail;    // the arguments that matter, e.g. "SeShutdownPrivilege=enabled"
  BOOL result = FALSE;
};

std::vector<Call> Calls();
// Forgets the calls and the results set (also on every machine reload).
void Reset();
// From now on `function` returns `result` and leaves `error` as the last error. For
// AdjustTokenPrivileges, TRUE with ERROR_NOT_ALL_ASSIGNED is how a missing privilege shows.
void SetResult(const std::string& function, BOOL result, DWORD error);

}  // namespace winplat::security_testing
