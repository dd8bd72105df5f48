// Injected enumeration failures: a test makes the k-th enumeration of the process fail, as a
// spooler that went away or a list that grew between the size query and the fetch would.
#include <winplat/spooler/spooler_testing.h>

#include <mutex>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

std::mutex g_mutex;
int g_countdown = 0;  // 0: no fault armed
DWORD g_error = ERROR_SUCCESS;
// An ANSI enumeration makes wide ones inside; only the outermost call counts.
thread_local int t_depth = 0;

}  // namespace

EnumerationCall::EnumerationCall() {
  if (t_depth++ > 0) return;
  std::lock_guard guard(g_mutex);
  if (g_countdown > 0 && --g_countdown == 0) {
    faulted_ = true;
    SetLastError(g_error);
  }
}

EnumerationCall::~EnumerationCall() { --t_depth; }

void InjectEnumerationFault(int k, DWORD error) {
  std::lock_guard guard(g_mutex);
  g_countdown = k > 0 ? k : 0;
  g_error = error;
}

}  // namespace winplat::spooler
