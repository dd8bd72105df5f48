// The language-monitor stand-in: what the model's language monitor does for the status
// monitor, so that tests can script "the printer reports status S with detail D". It keeps
// the status file as the monitor expects it (the watched printer's hex-coded name, the busy
// flag, trays, counters and cartridge), posts reports and close requests to the monitor's
// window from any process, starts the monitor with "QM2093" and answers its query jobs.
#pragma once

#include <win/windows.h>

#include <string>

namespace lmstub {

// The status file of this machine: the system folder of its Windows version.
std::string StatusFilePath();
// The name as the language monitor writes it: four hex digits and a separator per UTF-16
// unit, then 0000 (Windows NT); two digits and a separator per ANSI byte, then 00 (95/98/Me).
std::string EncodePrinterName(const std::u16string& name, bool nt, char separator = ' ');
bool IsNtMachine();

bool WriteKey(const char* section, const char* key, const std::string& value);
std::string ReadKey(const char* section, const char* key);
// "Printer Information" "PrinterName" for this machine's form.
bool WritePrinterName(const std::u16string& name);

// The monitor's hidden main window, or null.
HWND MonitorWindow();
// WM_USER+3 with status | detail << 16; false when no monitor window takes it.
bool Report(WORD status, WORD detail);
// WM_USER+2.
bool RequestClose();
// Runs the system folder's RV44XSM.exe with "QM2093" (or `arguments`); the process handle
// goes to *process (close it), false with the error.
bool StartMonitor(HANDLE* process, DWORD* error, const char* arguments = "QM2093");

// Answers a query: while "QueryJob" holds 2093 and the port has received a job since the
// last call, reports the printer's status. True when it answered.
class QueryAnswerer {
 public:
  explicit QueryAnswerer(std::u16string port);
  bool Answer(WORD status, WORD detail);
  size_t JobsSeen() const { return seen_; }

 private:
  std::u16string port_;
  size_t seen_;
};

}  // namespace lmstub
