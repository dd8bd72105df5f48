// The worker thread: the steps for the case the dialog found, reported to the dialog.
#pragma once

#include "uninstall_job.h"

namespace uninstall {

// The thread procedure on an UNINSTALL_JOB; always 1.
UINT UninstallWorker(LPVOID job);

}  // namespace uninstall
