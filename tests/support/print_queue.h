// A printer's queue as EnumJobs shows it, for tests that check what a job left behind.
#pragma once

#include <win/windows.h>

#include <string>
#include <vector>

namespace rvtest {

struct QueuedJob {
  DWORD id, status;
  std::string reason;  // pStatus, empty when there is none
};

// The jobs queued on the printer handle (at most 100).
std::vector<QueuedJob> QueuedJobs(HANDLE printer);

}  // namespace rvtest
