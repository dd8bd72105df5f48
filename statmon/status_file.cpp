// The status file RV44xSM.DAT that the program shares with the language monitor and the
// graphics library: its place, its keys and the hex-coded printer name.
#include "statmon.h"

#include <cstdio>

void BuildStatusFilePath() {
  char folder[512] = "";
  UINT n = GetWindowsDirectoryA(folder, 511);
  if (n == 0 || n > 511) folder[0] = '\0';
  wsprintfA(g_Monitor.StatusFilePath, "%s%s\\RV44xSM.DAT", folder, g_Monitor.IsNt ? "\\system32" : "\\system");
}

UINT ReadStatusInt(const char* section, const char* key) {
  return GetPrivateProfileIntA(section, key, 0, g_Monitor.StatusFilePath);
}

BOOL WriteStatusText(const char* section, const char* key, const char* text) {
  return WritePrivateProfileStringA(section, key, text, g_Monitor.StatusFilePath);
}

BOOL WriteStatusNumber(const char* section, const char* key, DWORD value) {
  char text[16];
  wsprintfA(text, "%u", value);
  return WriteStatusText(section, key, text);
}

BOOL QueryPending() { return ReadStatusInt(SF_JOB, "QueryJob") != 0; }

void WriteButtonEvent(DWORD code, DWORD button) {
  char text[16];
  WriteStatusNumber(SF_BUTTON, "PrinterStatus", code);
  wsprintfA(text, "%d", static_cast<int>(static_cast<short>(LOWORD(button))));
  WriteStatusText(SF_BUTTON, "ButtonStatus", text);
}

void WriteReadyStamp(const char* valueKey) {
  WriteStatusText(SF_BUTTON, "PrinterStatus", "64");
  WriteStatusText(SF_BUTTON, valueKey, "131");
  WriteStatusText(SF_BUTTON, "ButtonStatus", "205");
}

void WriteLmPrinterStatus(DWORD status, DWORD value) {
  WriteStatusNumber(SF_LM_STATUS, "CurrentPrinterStatus", status);
  WriteStatusNumber(SF_LM_STATUS, "ValueCode", value);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

namespace {

int HexValue(const char* digits, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 16 + HexDigitValue(digits[i]);
  return value;
}

BOOL EndsWithZeros(const char* text, int n, int zeros) {
  for (int i = n - zeros; i < n; ++i)
    if (text[i] != '0') return FALSE;
  return TRUE;
}

}  // namespace

// The name the language monitor left, decoded into `name` (PRINTER_NAME_SIZE bytes). A value
// that is malformed, or that decodes to an empty name, gives FALSE and leaves `name` alone.
BOOL DecodeStatusFilePrinterName(char* name) {
  char text[256] = "";
  GetPrivateProfileStringA(SF_PRINTER, "PrinterName", "", text, sizeof text, g_Monitor.StatusFilePath);
  int n = lstrlenA(text);
  char decoded[PRINTER_NAME_SIZE] = "";
  if (g_Monitor.IsNt) {
    if (n < 5 || !EndsWithZeros(text, n, 4)) return FALSE;
    int units = (n - 4) / 5;
    if (units < 1) return FALSE;
    WCHAR wide[64];
    for (int i = 0; i < units; ++i) wide[i] = static_cast<WCHAR>(HexValue(text + 5 * i, 4));
    int bytes = WideCharToMultiByte(GetACP(), 0, wide, units, decoded, PRINTER_NAME_SIZE - 1, nullptr, nullptr);
    if (bytes <= 0) return FALSE;
    decoded[bytes] = '\0';
  } else {
    if (n < 3 || !EndsWithZeros(text, n, 2)) return FALSE;
    int count = (n - 2) / 3;
    if (count < 1) return FALSE;
    for (int i = 0; i < count; ++i) decoded[i] = static_cast<char>(HexValue(text + 3 * i, 2));
    decoded[count] = '\0';
  }
  // A leading zero unit would make the watched printer empty, which nothing can print to.
  if (decoded[0] == '\0') return FALSE;
  CopyPrinterName(name, decoded);
  return TRUE;
}

void ReadPrinterNameFromStatusFile() {
  if (DecodeStatusFilePrinterName(g_Monitor.PendingPrinter)) g_Monitor.PendingPrinterValid = 1;
}

// A report that the printer's name changed switches only to a printer the spooler has:
// watching a name that nothing answers to would leave the dialog blank for good.
void ReadReportedPrinterName() {
  char name[PRINTER_NAME_SIZE];
  if (!DecodeStatusFilePrinterName(name)) return;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name, &printer, nullptr)) return;
  ClosePrinter(printer);
  CopyPrinterName(g_Monitor.PendingPrinter, name);
  g_Monitor.PendingPrinterValid = 1;
}
