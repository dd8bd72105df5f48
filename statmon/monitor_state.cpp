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

void CopyField(char* field, const char* text) {
  lstrcpynA(field, text ? text : "", FIELD_TEXT_SIZE);
}

void CopyPrinterName(char* to, const char* from) { lstrcpynA(to, from ? from : "", PRINTER_NAME_SIZE); }

BOOL StartsWithNoCase(const char* text, const char* prefix) {
  int length = lstrlenA(prefix);
  if (!text || lstrlenA(text) < length) return FALSE;
  char head[PRINTER_NAME_SIZE];
  lstrcpynA(head, text, length + 1 < PRINTER_NAME_SIZE ? length + 1 : PRINTER_NAME_SIZE);
  return lstrcmpiA(head, prefix) == 0;
}
