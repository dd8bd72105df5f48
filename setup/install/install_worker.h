// The install thread: copies, registers, links and records the installation, reporting each
// step. Callable without the wizard: a headless run fills the wizard's choices and a job.
#pragma once

#include "install_state.h"

namespace install {

// Step counts the progress bar is sized by, per OS class.
LPARAM StepCount(int osClass);
// The thread procedure; 1 when the installation finished, 0 when it failed.
UINT InstallWorker(LPVOID job);

}  // namespace install
