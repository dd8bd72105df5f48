// The program's one state record and its bounded text copies.
#include "statmon.h"

#include <cstring>

MONITOR_STATE g_Monitor;

void ResetMonitorState() {
  std::memset(&g_Monitor, 0, sizeof g_Monitor);
  g_Monitor.StepTimerState = STEP_TIMER_STOPPED;
  g_Monitor.PictureId = IDB_NO_PICTURE;
  g_Monitor.IconId = IDI_READY;
  ResetButtonStates();
}

void CopyText(char* to, const char* from, int size) {
  if (!from) from = "";
  // A cut never parts a double-byte character: its lead byte alone would show as "?".
  int n = 0;
  while (from[n]) {
    int length = IsDBCSLeadByte(static_cast<BYTE>(from[n])) && from[n + 1] ? 2 : 1;
    if (n + length > size - 1) break;
    n += length;
  }
  std::memcpy(to, from, n);
  to[n] = '\0';
}

void CopyField(char* field, const char* text) { CopyText(field, text, FIELD_TEXT_SIZE); }

void CopyPrinterName(char* to, const char* from) { CopyText(to, from, PRINTER_NAME_SIZE); }

BOOL StartsWithNoCase(const char* text, const char* prefix) {
  int length = lstrlenA(prefix);
  if (!text || lstrlenA(text) < length) return FALSE;
  char head[PRINTER_NAME_SIZE];
  lstrcpynA(head, text, length + 1 < PRINTER_NAME_SIZE ? length + 1 : PRINTER_NAME_SIZE);
  return lstrcmpiA(head, prefix) == 0;
}
