/*
 * Holds the installer's shared state: one static WizardState, the OS class, and the job's
 * lock-guarded last-copied path, together with its progress and pause helpers.
 */
#include "install_state.h"

namespace install {

WizardState& Wizard() {
  static WizardState state;
  return state;
}

int GetOsClass() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return -1;
  // On the 9x platform, a minor version of 90 or more (Me) gives -1.
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return info.dwMinorVersion < 90 ? 1 : -1;
  if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return -1;
  if (info.dwMajorVersion <= 4) return 2;
  // Versions 5.0 and 5.1 are class 3; 5.2 and later 5.x give -1.
  if (info.dwMajorVersion == 5) return info.dwMinorVersion <= 1 ? 3 : -1;
  if (info.dwMajorVersion == 6) return 4;
  return -1;
}

std::string InstallJob::LastCopiedPath() const {
  std::lock_guard guard(lock_);
  return lastCopiedPath_;
}

void InstallJob::SetLastCopiedPath(const std::string& path) {
  std::lock_guard guard(lock_);
  // At most MAX_PATH - 1 characters are kept.
  lastCopiedPath_ = path.substr(0, MAX_PATH - 1);
}

void Post(InstallJob& job, WPARAM code, LPARAM argument) {
  if (job.notify) PostMessageA(job.notify, WM_INSTALLPROGRESS, code, argument);
  if (job.observer) job.observer(code, argument);
}

void Checkpoint(InstallJob& job) {
  // The zero timeout only polls, so without a pause request or a resume event the thread goes on
  // at once.
  if (job.pauseEvent && WaitForSingleObject(job.pauseEvent, 0) == WAIT_OBJECT_0 && job.resumeEvent)
    WaitForSingleObject(job.resumeEvent, INFINITE);
}

}  // namespace install
