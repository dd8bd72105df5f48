// The install thread's file steps: the package into the install folder, the driver files
// into the system's folders, and the refresh of the driver files after the upgrade reboot.
#pragma once

#include "install_state.h"

#include <string>

namespace install {

// Whether the source file exists; when it does not and a job is given, the user is told its
// path followed by the suffix.
BOOL CheckSourceFile(const std::string& path, const char* suffix, InstallJob* job);
// Copies source to folder + name over whatever is there (clearing a read-only target once);
// FALSE when the copy failed.
BOOL CopyFileForced(const std::string& source, const std::string& folder, const char* name, InstallJob* job);

// Tells the user that a step failed: the text, the file it concerns and the error.
void ReportStepFailure(InstallJob* job, int textId, const std::string& target, DWORD error);
// Whether the package carries files for the OS class (NT 4 and Me have none).
bool HasFileSet(int osClass);

BOOL CopyProgramFiles(InstallJob& job);
BOOL CopySystemFiles(InstallJob& job);
BOOL UpdateDriverFilesInPlace(int osClass);

}  // namespace install
