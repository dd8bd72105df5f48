// Start-up: one instance per machine, the way of life from the command line, the watched
// printer, the hidden main window and the message loop.
#include "statmon.h"

namespace {

// The start-up box's caption is Chinese, in the system's code page (936).
const char kNoPrinterCaption[] = "\xba\xa3\xb5\xc2\xb6\xfbRV4400\xd7\xb4\xcc\xac\xbc\xe0\xca\xd3\xc6\xf7";

// Registers the class of the hidden main window, whose messages go to StatusMonitorWndProc. A
// failed registration returns FALSE, and StartStatusMonitor then stops with 0 before it creates
// any window.
BOOL RegisterMonitorClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = StatusMonitorWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = MONITOR_CLASS;
  return RegisterClassExA(&wc) != 0;
}

// Keyboard messages for the modeless status dialog go through IsDialogMessageA first, so that its
// keys and buttons work. A message the dialog takes is not translated or dispatched again. With no
// dialog open, every message goes straight to its own window.
void Dispatch(MSG* msg) {
  if (g_Monitor.Dialog && IsDialogMessageA(g_Monitor.Dialog, msg)) return;
  TranslateMessage(msg);
  DispatchMessageA(msg);
}

}  // namespace

// Returns 0 when the program must not run: another instance exists, user mode finds no model
// printer, or the class or window fails. Returns SM_RUNNING once the hidden main window exists,
// and StatusMonitorMain runs the loop only then.
int StartStatusMonitor(HINSTANCE instance, LPCSTR commandLine) {
  // A window with this class and title means an instance is already running. It is brought
  // forward, and this start ends with 0 before g_Monitor is touched.
  if (HWND running = FindWindowA(MONITOR_CLASS, MONITOR_TITLE)) {
    SetForegroundWindow(running);
    return 0;
  }
  ResetMonitorState();
  g_Monitor.Instance = instance;
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // Windows 95, 98 and Me keep the status file in "system" and the name in bytes.
  g_Monitor.IsNt = GetVersionExA(&version) && version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
  // Runs after IsNt is set, because the status file's place depends on the platform.
  BuildStatusFilePath();
  g_Monitor.WatchedPrinter[0] = '\0';
  // Only a command line exactly equal to LM_SWITCH selects UserMode 0. A null or empty line, or
  // any other text, selects user mode, which must find and select a printer of the model or end
  // with the message box.
  if (lstrcmpA(commandLine ? commandLine : "", LM_SWITCH) == 0) {
    g_Monitor.UserMode = 0;
  } else {
    g_Monitor.UserMode = 1;
    DWORD count = 0;
    if (!EnumerateLocalPrinters(&count) || !SelectModelPrinter(count)) {
      MessageBoxA(nullptr, "No printer of the Hadrel RV4400 model is available.", kNoPrinterCaption, MB_OK);
      return 0;
    }
  }
  if (!RegisterMonitorClass(instance)) return 0;
  HWND main = CreateWindowExA(WS_EX_APPWINDOW, MONITOR_CLASS, MONITOR_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  // When the window cannot be made, the class registered just before is unregistered, so nothing
  // stays registered.
  if (!main) {
    UnregisterClassA(MONITOR_CLASS, instance);
    return 0;
  }
  ShowWindow(main, SW_HIDE);
  // If nothing filled WatchedPrinter (language-monitor mode chooses none), it falls back to the
  // model's driver name.
  if (!g_Monitor.WatchedPrinter[0]) CopyPrinterName(g_Monitor.WatchedPrinter, MODEL_DRIVER_NAME);
  return SM_RUNNING;
}

BOOL PumpStatusMonitor(int* exitCode) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT belongs to no window, so it is checked before dispatch; messages behind it stay
    // queued.
    if (msg.message == WM_QUIT) {
      *exitCode = static_cast<int>(msg.wParam);
      return FALSE;
    }
    Dispatch(&msg);
  }
  return TRUE;
}

int RunStatusMonitorLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) Dispatch(&msg);
  return static_cast<int>(msg.wParam);
}

void EndStatusMonitor() {
  if (g_Monitor.MainWindow) DestroyWindow(g_Monitor.MainWindow);
  if (g_Monitor.Semaphore) CloseHandle(g_Monitor.Semaphore);
  // Nulled after closing because RepaintStep waits on the semaphore only while the handle is
  // non-null.
  g_Monitor.Semaphore = nullptr;
  UnregisterClassA(MONITOR_CLASS, g_Monitor.Instance);
}

int StatusMonitorMain(HINSTANCE instance, LPCSTR commandLine) {
  int code = StartStatusMonitor(instance, commandLine);
  if (code != SM_RUNNING) return code;
  code = RunStatusMonitorLoop();
  EndStatusMonitor();
  return code;
}
