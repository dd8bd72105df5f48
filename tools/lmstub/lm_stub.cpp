#include "lm_stub.h"

#include <winplat/text/codepage.h>
#include <winplat/spooler/spooler_testing.h>

#include <cstdio>

namespace lmstub {

namespace {
constexpr char kClass[] = "HadrelRV4400StatusMonitor";
constexpr char kTitle[] = "Hadrel RV4400 Status Monitor";
}  // namespace

bool IsNtMachine() {
  OSVERSIONINFOA v = {};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExA(&v) && v.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS;
}

std::string StatusFilePath() {
  char folder[512] = "";
  GetWindowsDirectoryA(folder, sizeof folder - 1);
  return std::string(folder) + (IsNtMachine() ? "\\system32" : "\\system") + "\\RV44xSM.DAT";
}

std::string EncodePrinterName(const std::u16string& name, bool nt, char separator) {
  std::string out;
  char digits[8];
  if (nt) {
    for (char16_t unit : name) {
      std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit));
      out += digits;
      out += separator;
    }
    return out + "0000";
  }
  for (unsigned char byte : winplat::WideToAnsi(name)) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    out += digits;
    out += separator;
  }
  return out + "00";
}

bool WriteKey(const char* section, const char* key, const std::string& value) {
  return WritePrivateProfileStringA(section, key, value.c_str(), StatusFilePath().c_str()) != FALSE;
}

std::string ReadKey(const char* section, const char* key) {
  char value[512] = "";
  GetPrivateProfileStringA(section, key, "", value, sizeof value, StatusFilePath().c_str());
  return value;
}

bool WritePrinterName(const std::u16string& name) {
  return WriteKey("Printer Information", "PrinterName", EncodePrinterName(name, IsNtMachine()));
}

HWND MonitorWindow() { return FindWindowA(kClass, kTitle); }

bool Report(WORD status, WORD detail) {
  HWND w = MonitorWindow();
  return w && PostMessageA(w, WM_USER + 3, 0, static_cast<LPARAM>(status | (DWORD(detail) << 16)));
}

bool RequestClose() {
  HWND w = MonitorWindow();
  return w && PostMessageA(w, WM_USER + 2, 0, 0);
}

bool StartMonitor(HANDLE* process, DWORD* error, const char* arguments) {
  char system[512] = "";
  GetSystemDirectoryA(system, sizeof system);
  std::string command = std::string("\"") + system + "\\RV44XSM.exe\" " + arguments;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    *error = GetLastError();
    return false;
  }
  CloseHandle(pi.hThread);
  *process = pi.hProcess;
  return true;
}

QueryAnswerer::QueryAnswerer(std::u16string port)
    : port_(std::move(port)), seen_(winplat::spooler::PortOutput(port_).size()) {}

bool QueryAnswerer::Answer(WORD status, WORD detail) {
  size_t now = winplat::spooler::PortOutput(port_).size();
  bool arrived = now > seen_;
  seen_ = now;
  if (!arrived || GetPrivateProfileIntA("Job Information", "QueryJob", 0, StatusFilePath().c_str()) != 2093)
    return false;
  return Report(status, detail);
}

}  // namespace lmstub
