// Where programs and libraries built on the framework start.
#include "afx_state.h"

#include <winplat/process/command_line.h>

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    auto& s = afx::detail::State();
    std::lock_guard guard(s.lock);
    s.instance = hInstance;
    return TRUE;
  }
  app->SetModule(hInstance);
  app->cmdLine_ = lpCmdLine ? lpCmdLine : "";
  app->m_lpCmdLine = app->cmdLine_.data();
  app->m_nCmdShow = nCmdShow == SW_SHOWDEFAULT ? SW_SHOWNORMAL : nCmdShow;
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  afx::detail::CurrentThread() = app;
  app->m_nThreadID = GetCurrentThreadId();
  int code;
  if (!app->InitApplication() || !app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    // Without a main window there is nothing to wait for.
    if (!app->m_pMainWnd) PostQuitMessage(0);
    code = app->Run();
  }
  afx::detail::DropTemporaries(GetCurrentThreadId());
  afx::detail::CurrentThread() = nullptr;
  return code;
}

LPSTR AfxCommandTail() {
  LPSTR p = GetCommandLineA();
  if (!p) return const_cast<LPSTR>("");
  return const_cast<LPSTR>(winplat::CommandLineTail(p));
}

BOOL WINAPI AfxDllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  CWinApp* app = AfxGetApp();
  if (dwReason == DLL_PROCESS_ATTACH) {
    if (!app) {
      AfxWinInit(hInstance, nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    }
    app->SetModule(hInstance);
    // A refused attach is followed by the loader's detach, which runs ExitInstance.
    return app->InitInstance();
  }
  if (dwReason == DLL_PROCESS_DETACH && app) app->ExitInstance();
  return TRUE;
}
