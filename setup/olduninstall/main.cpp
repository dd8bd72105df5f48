// OldUnInstall.exe: the previous model's uninstaller. It is linked against judge.dll, which
// the loader binds before the program runs.
#include <afxwin.h>

#include "judge_import.h"

namespace {

// What the system's loader shows for an import it cannot find, and the status it ends with.
constexpr UINT kDllNotFound = 0xC0000135;

}  // namespace

int main() {
  if (!olduninstall::BindJudge()) {
    MessageBoxA(nullptr,
                "This application has failed to start because judge.dll was not found. Re-installing the "
                "application may fix this problem.",
                "OldUnInstall.exe - Unable To Locate Component", MB_OK | MB_ICONERROR);
    return static_cast<int>(kDllNotFound);
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, AfxCommandTail(), SW_SHOWDEFAULT);
}
