// The information page: the trays, counter, cartridge, versions, time, system and port that
// the reports have left, printed through the driver on the watched printer.
#include "statmon.h"

namespace {

// Indexed by SYSTEMTIME's wDayOfWeek, where 0 is Sunday; FormatPageTime also takes it modulo 7.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed by month minus one: FormatPageTime maps wMonth 1 to (1 + 11) % 12 = 0, January, and
// wMonth 12 to 11, December.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Millimetres to device pixels at d dots per inch, for either direction.
int Pixels(double mm, int d) { return static_cast<int>((mm * d) * 0.03937007874015748); }

// Empty text draws nothing, so a line whose value is "" prints only its label.
void Text(HDC dc, int x, int y, const char* text) {
  int n = lstrlenA(text);
  if (n > 0) TextOutA(dc, x, y, text, n);
}

// A negative height asks for a character height of 100 logical units, so the letters get smaller
// on paper as the printer's resolution rises; the face is asked for by name, and GDI picks another
// face when that one is missing.
HFONT PageFont(int weight) {
  return CreateFontA(-100, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "HADRELFONT1");
}

// The banner is copied pixel for pixel at 1329 by 219 device pixels, so its printed size depends
// on the printer's resolution; only its place, 5 mm across and 10 mm down, is scaled.
void DrawBanner(HDC dc, int d) {
  HBITMAP banner = LoadBitmapA(g_Monitor.Instance, MAKEINTRESOURCEA(IDB_INFO_BANNER));
  if (!banner) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, banner);
  BitBlt(dc, Pixels(5, d), Pixels(10, d), 1329, 219, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(banner);
}

}  // namespace

// Always writes the same fixed text into the driver-version field and never fails.
BOOL GetDriverVersionString() {
  CopyField(g_Monitor.DriverVersionText, "1.0.0.1");
  return TRUE;
}

// Writes into text, which must be large enough for the whole line (the caller passes 128 bytes),
// and returns its length. Fields are not zero-padded, so 9:05:03 prints as 9:5:3.
int FormatPageTime(char* text) {
  SYSTEMTIME utc = {}, local = {};
  FILETIME at = {};
  GetSystemTime(&utc);
  SystemTimeToFileTime(&utc, &at);
  // China's time: eight hours on, as a point in time.
  ULONGLONG ticks = (static_cast<ULONGLONG>(at.dwHighDateTime) << 32 | at.dwLowDateTime) + 8ull * 3600 * 10000000;
  // The shifted 100-ns count is split back into the FILETIME's two halves before conversion; eight
  // hours add 288,000,000,000 ticks.
  at.dwLowDateTime = static_cast<DWORD>(ticks);
  at.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  FileTimeToSystemTime(&at, &local);
  return wsprintfA(text, "%s,%s %d, %d %d:%d:%d", kWeekdays[local.wDayOfWeek % 7], kMonths[(local.wMonth + 11) % 12],
                   local.wDay, local.wYear, local.wHour, local.wMinute, local.wSecond);
}

BOOL PrintInformationPage() {
  char time[128];
  int timeLength = FormatPageTime(time);
  const char* port = g_Monitor.PortType == PORT_USB ? "USB_RV4400" : "LPT1_RV4400";
  // GetVersion sets its high bit on the Windows 9x family.
  const char* system = (GetVersion() & 0x80000000u) ? "Windows 98/Me" : "Windows 2000/XP";
  HDC dc = CreateDCA(nullptr, g_Monitor.WatchedPrinter, nullptr, nullptr);
  if (!dc) return FALSE;
  // Only a missing device context is a failure; a document or page the spooler refuses is
  // ended cleanly and counts as done.
  DOCINFOA doc = {sizeof doc, "RV4400 Information Page", nullptr, nullptr, 0};
  if (StartDocA(dc, &doc) <= 0) {
    DeleteDC(dc);
    return TRUE;
  }
  if (StartPage(dc) <= 0) {
    EndDoc(dc);
    DeleteDC(dc);
    return TRUE;
  }
  // Only the horizontal resolution is read, and Pixels scales both axes with it. At 600 dpi, 20 mm
  // gives 20 × 600 × 0.03937 ≈ 472 pixels.
  int d = GetDeviceCaps(dc, LOGPIXELSX);
  DrawBanner(dc, d);
  HFONT bold = PageFont(700);
  HGDIOBJ old = SelectObject(dc, bold);
  // A 160 mm square frame whose top-left corner sits 20 mm across and 60 mm down, drawn with the
  // DC's current pen and brush.
  Rectangle(dc, Pixels(20, d), Pixels(60, d), Pixels(20, d) + Pixels(160, d), Pixels(60, d) + Pixels(160, d));
  SelectObject(dc, old);
  DeleteObject(bold);
  HFONT regular = PageFont(400);
  old = SelectObject(dc, regular);
  GetDriverVersionString();
  struct LINE {
    int Row;
    const char* Label;
    const char* Value;
  };
  // Rows 5 and 10 are skipped and stay blank; the null value marks the row that prints the
  // formatted time.
  const LINE lines[] = {
      {0, "The information of the Hadrel RV4400 laser printer is listed below:", ""},
      {1, "Cartridge Print Counter:", g_Monitor.PrintCounter},
      {2, "Cartridge Capability:", g_Monitor.Capability},
      {3, "FIRMWARE Version:", g_Monitor.Firmware},
      {4, "Driver Version:", g_Monitor.DriverVersionText},
      {6, "Time:", nullptr},
      {7, "OS:", system},
      {8, "Printer Model:", "GDI"},
      {9, "Port:", port},
      {11, "Manual Tray:", g_Monitor.ManualTrayText},
      {12, "Main Tray:", g_Monitor.MainTrayText},
      {13, "Information page ends\xa1\xa3", ""},
  };
  int labelX = Pixels(40, d), valueX = Pixels(40, d) + Pixels(60, d);
  for (const LINE& line : lines) {
    // Row r sits 70 + 10·r mm down the page, so row 13 lands at 200 mm.
    int y = Pixels(70, d) + line.Row * Pixels(10, d);
    Text(dc, labelX, y, line.Label);
    if (line.Value) Text(dc, valueX, y, line.Value);
    else TextOutA(dc, valueX, y, time, timeLength);
  }
  SelectObject(dc, old);
  DeleteObject(regular);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  return TRUE;
}
