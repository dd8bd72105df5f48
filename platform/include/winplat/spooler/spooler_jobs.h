// What the printer device host tells the spooler about the job it writes.
#pragma once

#include <win/base.h>

namespace winplat::spooler {

// The open job of the printer handle is not whole (its driver could not finish it): its
// EndDocPrinter holds it in the queue with JOB_STATUS_ERROR instead of delivering it.
void MarkJobIncomplete(HANDLE printer, DWORD error);
// The open job of the printer handle was deleted from the queue while it spools: its page
// calls and writes fail with ERROR_PRINT_CANCELLED and it is never delivered.
bool JobCancelled(HANDLE printer);

}  // namespace winplat::spooler
