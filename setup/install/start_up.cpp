#include "start_up.h"

#include "copy_files.h"
#include "install_state.h"
#include "install_strings.h"
#include "system_settings.h"

namespace install {
namespace {

// The instance's mutex, open for the life of the process so that its name stays taken.
HANDLE g_instance = nullptr;

}  // namespace

BOOL StartUp(CWinApp& app, const std::function<void(bool resumed)>& firstPage) {
  AfxEnableControlContainer();
  // Its ownership is given up at once; only the name matters.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutex);
  bool another = GetLastError() == ERROR_ALREADY_EXISTS;
  if (mutex) {
    ReleaseMutex(mutex);
    if (another) CloseHandle(mutex);
    else g_instance = mutex;
  }
  if (another) {
    AfxMessageBox(LoadText(kSecondInstance).c_str(), MB_OK);
    return FALSE;
  }
  app.Enable3dControls();
  bool resumed = InstallRunValue(kRunQuery);
  if (resumed) {
    InstallRunValue(kRunDelete);
    int osClass = GetOsClass();
    if (osClass >= 2 && osClass <= 4) {
      UpdateDriverFilesInPlace(osClass);
      WriteMonitorKey(osClass);
      StartSpooler();
      ToggleSpoolerStartType();
    }
  }
  firstPage(resumed);
  return FALSE;
}

}  // namespace install
