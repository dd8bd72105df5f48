#include "print_queue.h"

#include <winplat/text/text.h>

namespace rvtest {

std::vector<QueuedJob> QueuedJobs(HANDLE printer) {
  std::vector<QueuedJob> jobs;
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &count)) {
    auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      jobs.push_back({info[i].JobId, info[i].Status, info[i].pStatus ? winplat::ToUtf8(info[i].pStatus) : ""});
  }
  return jobs;
}

}  // namespace rvtest
