// The program's vocabulary: what each status report shows, how many step pictures it has,
// what it does to the Continue button and to the printer's spooler status.
#include "statmon.h"

namespace {

// Wildcard upper bound for a row's detail range; rows with 0 to kAny come after a status's
// specific rows, so they only catch details those rows miss.
constexpr WORD kAny = 0xFFFF;

// Shared opening of the instructions for rows 6/129 and 6/130; string-literal concatenation joins
// it with each row's own remaining steps, and its trailing blank line keeps step 3 on a paragraph
// of its own.
#define COVER_CARTRIDGE_OUT "1. Open Front Cover\n\n2. Take out Cartridge\n\n"
// The whole instruction text of jam rows 33/128 and 33/130, which differ only in their step
// pictures.
#define JAM_FRONT "1. Open Front Cover\n\n2. Take out paper jamed\n\n3. Close Front Cover"

// Searched in order; the first row whose status matches and whose detail lies in range wins.
// The Chinese texts are in the system's code page (936). A detail the program cannot name
// shows no text and no instructions, and no icon unless the status has one of its own: what
// an earlier alert showed would tell the user to mend the wrong thing.
const ALERT_ROW kAlertRows[] = {
    {1, 128, 137, "", "Service Call", 464, {350}, EFFECT_SERVICE_NUMBER},
    {1, 0, kAny, "UNKNOWN SERVICE ERROR", "Service Call", 464, {350}, EFFECT_NONE},
    {2, 129, 129, "No main tray", "Please insert main tray", 457, {352}, EFFECT_NONE},
    {2, 0, kAny, "", "", ICON_NONE, {}, EFFECT_NONE},
    {3, 0, kAny, nullptr, nullptr, 0, {}, EFFECT_NONE},
    {4, 129, 129, "No main tray", "Please insert main tray", 457, {352}, EFFECT_NONE},
    {4, 0, kAny, "", "", ICON_NONE, {}, EFFECT_NONE},
    {5, 128, 128, "Front Cover Open", "Close Front Cover", 469, {367, 368}, EFFECT_CARTRIDGE_FIELDS},
    {5, 0, kAny, "", "", 469, {}, EFFECT_CARTRIDGE_FIELDS},
    {6, 128, 128, "No Cartridge", "1.Open Front Cover\n\n2.Put in a Cartridge\n\n3.Close Front Cover", 470,
     {387, 396, 368}, EFFECT_CARTRIDGE_NONE},
    {6, 129, 129, "Can not communicate with Cartridge",
     COVER_CARTRIDGE_OUT "3. Put in the Cartridge\n\n4. Close Front Cover", 470, {387, 385, 396, 368},
     EFFECT_CARTRIDGE_NONE},
    {6, 130, 130, "The type of Cartridge is incorrect",
     COVER_CARTRIDGE_OUT "3. Put in a correct Cartridge\n\n4. Close Front Cover", 470, {387, 385, 396, 368},
     EFFECT_CARTRIDGE_NONE},
    {6, 0, kAny, "", "", 470, {}, EFFECT_CARTRIDGE_NONE},
    {7, 128, 129, "Toner Low",
     "1. Open Front Cover\n\n2. Take out old Cartridge\n\n3. Put in a new Cartridge\n\n4. Close Front Cover", 467,
     {372}, EFFECT_NONE},
    {7, 0, kAny, "", "", ICON_NONE, {}, EFFECT_NONE},
    {32, 128, 128, "Manual tray paper empty", "Add paper to Manual tray on representation", 458, {374}, EFFECT_NONE},
    {32, 129, 129, "Main tray paper empty",
     "1. Draw out Main tray\n\n2. Add paper to Main tray on representation\n\n3. Recover Main tray", 458,
     {376, 377, 378}, EFFECT_NONE},
    {32, 0, kAny, "", "", 458, {}, EFFECT_NONE},
    {33, 128, 128, "EXIT(B) paper jam", JAM_FRONT, 459, {387, 383, 368}, EFFECT_NONE},
    {33, 129, 129, "No EXIT(C) paper jam",
     "1. Open Front Cover\n2. Take out Cartridge\n3. Take out paper jamed\n4. Put in the Cartridge\n5. Close Front "
     "Cover",
     459, {387, 385, 354, 396, 368}, EFFECT_NONE},
    {33, 130, 130, "REG(A) paper jam", JAM_FRONT, 459, {387, 386, 368}, EFFECT_NONE},
    {33, 131, 131, "\xca\xd6\xb6\xaf\xd6\xbd\xba\xd0\xbd\xf8\xd6\xbd\xca\xa7\xb0\xdc",
     "Take out paper jamed from Manual tray", 459, {390}, EFFECT_NONE},
    {33, 132, 132, "Main tray pick miss", "Draw out Main tray\n\n2. Take out paper jamed\n\n3. Recover Main tray", 459,
     {376, 392, 378}, EFFECT_NONE},
    {33, 0, kAny, "", "", 459, {}, EFFECT_NONE},
    {34, 129, 129, "Main tray paper size error", "Please Reload suitable paper to main tray", 470, {402}, EFFECT_NONE},
    {34, 0, kAny, "", "", 470, {402}, EFFECT_NONE},
    {35, 128, 128, "Manual tray paper mismatch",
     "1. Take out unsuitable paper from Manual tray\n\n2. Put in right paper, or\n\n3.  Click <Continue> button to use "
     "current paper.",
     455, {408, 391}, EFFECT_NONE},
    {35, 129, 129, "Main tray paper mismatch",
     "1. Draw main tray\n2. Take out unsuitable paper\n3. Put in right paper\n4. Recover main tray\xa3\xbbor\n5. Click "
     "<Continue> button to use current paper.",
     455, {376, 409, 393, 378}, EFFECT_NONE},
    {35, 0, kAny, "", "", 455, {}, EFFECT_NONE},
    {48, 0, kAny, "Data transfer error", "Data transfer error,please resend print job", 452, {350}, EFFECT_NONE},
    {64, 128, 128, "Warm up...", "Warm up, Please wait", 468, {360, 361, 362}, EFFECT_NONE},
    {64, 130, 130, "Warm up...", "Warm up, Please wait", 468, {360, 361, 362}, EFFECT_NONE},
    {64, 129, 129, "Sleep", "Sleep, any print job can awake printer", 465, {356, 357, 358}, EFFECT_NONE},
    {64, 131, 131, "Ready", "Ready", 462, {363}, EFFECT_READY},
    {64, 133, 134, "Service Call", "Service Call", 464, {350}, EFFECT_NONE},
    {64, 135, 135, "Pause", "Pause", 460, {359}, EFFECT_NONE},
    {64, 0, kAny, "", "", ICON_NONE, {}, EFFECT_NONE},
    {112, 0, kAny, "Busy", "Printer is busy for other job", 451, {364, 365, 366}, EFFECT_NONE},
    {125, 0, kAny, "Duplex Printing",
     "1.Printing odd pages\n\n2.Input papers printed on representation\n\n3.Close Input tray, printing even pages", 453,
     {397, 398, 399, 400}, EFFECT_NONE},
    {126, 129, 129, "Power off or cable problem", nullptr, 461, {401}, EFFECT_CABLE},
    {126, 0, kAny, "Power off or cable problem",
     "1. Check power line\n\n2. Check power switch\n\n3. Check data line\n\n4. Check port moudle", 461, {401},
     EFFECT_NONE},
};

// Rows that depend on more than the pair: printing while a query is pending reads as ready,
// and a cancelled job is shown only in user mode or for detail 137.
const ALERT_ROW kPrinting = {64, 132, 132, "Printing", "Printing", 466, {364, 365, 366}, EFFECT_NONE};
// Same pair as kPrinting but shown as ready, with EFFECT_READY_QUERY; FindAlertRow takes it while
// QueryPending() is true at the time of the call.
const ALERT_ROW kPrintingDuringQuery = {64, 132, 132, "Ready", "Ready", 462, {363}, EFFECT_READY_QUERY};
// Taken for status 117 when the detail is 137 or user mode is on; its detail range is never
// tested, because FindAlertRow returns it before any table search.
const ALERT_ROW kJobCancelled = {117, 0, kAny, "Job canceled", "Job canceled", 470, {403}, EFFECT_CANCEL_JOB};
// The other 117 case: null texts, no step pictures and EFFECT_CLOSE_CANCELLED.
const ALERT_ROW kJobCancelledClose = {117, 0, kAny, nullptr, nullptr, 470, {}, EFFECT_CLOSE_CANCELLED};

// Number of step pictures for a status and detail range, read by GetStatusStepCount; the counts
// follow the picture lists of kAlertRows, e.g. 6/129..130 has the four pictures {387, 385, 396,
// 368} and count 4.
struct STEP_COUNT_ROW {
  WORD Status;
  WORD DetailFrom, DetailTo;
  WORD Count;
};

// Ranges of one status do not overlap here (64 splits into 128..130, 131, 132 and 133..137), so
// the order of rows decides nothing.
const STEP_COUNT_ROW kStepCounts[] = {
    {1, 0, kAny, 1},     {2, 0, kAny, 1},     {3, 0, kAny, 1},     {4, 0, kAny, 1},     {7, 0, kAny, 1},
    {34, 0, kAny, 1},    {48, 0, kAny, 1},    {126, 0, kAny, 1},   {5, 128, 128, 2},    {6, 128, 128, 3},
    {6, 129, 130, 4},    {32, 128, 128, 1},   {32, 129, 129, 3},   {33, 128, 128, 3},   {33, 129, 129, 5},
    {33, 130, 130, 3},   {33, 131, 131, 1},   {33, 132, 132, 3},   {35, 128, 128, 2},   {35, 129, 129, 4},
    {64, 128, 130, 3},   {64, 132, 132, 3},   {64, 131, 131, 1},   {64, 133, 137, 1},   {112, 0, kAny, 3},
    {125, 0, kAny, 4},
};

// A status and the PRINTER_STATUS_* value reported to the spooler for it; 0 means the status is
// known but sets no flag.
struct SPOOLER_STATUS_ROW {
  WORD Status;
  DWORD SpoolerStatus;
};

// 64 takes its value from the detail (below).
const SPOOLER_STATUS_ROW kSpoolerStatus[] = {
    {126, PRINTER_STATUS_ERROR},       {64, 0},
    {1, PRINTER_STATUS_USER_INTERVENTION}, {32, PRINTER_STATUS_PAPER_OUT},
    {35, PRINTER_STATUS_PAPER_PROBLEM}, {2, PRINTER_STATUS_ERROR},
    {6, PRINTER_STATUS_ERROR},         {7, PRINTER_STATUS_TONER_LOW},
    {3, PRINTER_STATUS_ERROR},         {5, PRINTER_STATUS_DOOR_OPEN},
    {33, PRINTER_STATUS_PAPER_JAM},    {48, PRINTER_STATUS_ERROR},
    {34, PRINTER_STATUS_PAPER_PROBLEM}, {125, 0},
    {112, PRINTER_STATUS_BUSY},        {0, 0},
};

// With the wildcard pair the detail is not compared at all, so a detail above 0xFFFF, which no
// WORD bound reaches, still matches; otherwise both bounds are inclusive, e.g. 129..130 takes 129
// and 130.
BOOL InRange(DWORD detail, WORD from, WORD to) { return (from == 0 && to == kAny) || (detail >= from && detail <= to); }

// Linear membership test over the first n entries of list.
BOOL OneOf(DWORD status, const WORD* list, int n) {
  for (int i = 0; i < n; ++i)
    if (list[i] == status) return TRUE;
  return FALSE;
}

}  // namespace

// Special pairs first, then the first table row in order: status 6 with detail 130 passes 6/128
// and 6/129 and stops at 6/130, while detail 131 falls to the 6 wildcard row with empty texts and
// icon 470. A status with no row and no special case gives nullptr, which callers must handle.
const ALERT_ROW* FindAlertRow(DWORD status, DWORD detail) {
  // Decided before the table because kAlertRows has no 64/132 row; the same report can give either
  // row, depending on QueryPending().
  if (status == 64 && detail == 132) return QueryPending() ? &kPrintingDuringQuery : &kPrinting;
  // Parsed as (detail == 137 || UserMode) ? kJobCancelled : kJobCancelledClose.
  if (status == 117) return detail == 137 || g_Monitor.UserMode ? &kJobCancelled : &kJobCancelledClose;
  for (const ALERT_ROW& row : kAlertRows)
    if (row.Status == status && InRange(detail, row.DetailFrom, row.DetailTo)) return &row;
  return nullptr;
}

// Exactly the statuses that have a row in kAlertRows, plus 117 from the special cases.
BOOL IsAlertStatus(DWORD status) {
  static const WORD kAlerts[] = {1, 2, 3, 4, 5, 6, 7, 32, 33, 34, 35, 48, 64, 112, 117, 125, 126};
  return OneOf(status, kAlerts, sizeof kAlerts / sizeof kAlerts[0]);
}

// The same list without 3, 64 and 117.
BOOL IsRaisingStatus(DWORD status) {
  static const WORD kRaising[] = {1, 2, 4, 5, 6, 7, 32, 33, 34, 35, 48, 112, 125, 126};
  return OneOf(status, kRaising, sizeof kRaising / sizeof kRaising[0]);
}

// -1 for status 3, 1 for 7, 35 and 125, and 0 for every other status.
int ContinueButtonState(DWORD status) {
  static const WORD kEnabled[] = {7, 35, 125};
  if (status == 3) return -1;
  // The 3 is kEnabled's length written out, so it has to change whenever the list does.
  return OneOf(status, kEnabled, 3) ? 1 : 0;
}

// Reads the report in g_Monitor.Shown rather than an argument; 0 when no row matches, e.g. status
// 5 with detail 129, or status 117.
DWORD GetStatusStepCount() {
  for (const STEP_COUNT_ROW& row : kStepCounts)
    if (row.Status == g_Monitor.Shown.Status && InRange(g_Monitor.Shown.Detail, row.DetailFrom, row.DetailTo))
      return row.Count;
  return 0;
}

// TRUE whenever the status has a row, even when the value it writes is 0; FALSE for a status
// without one (e.g. 117), and then *spoolerStatus is left as it was.
BOOL SpoolerStatusFor(DWORD status, DWORD detail, DWORD* spoolerStatus) {
  // Stops at the {0, 0} sentinel, so status 0 never finds a row.
  for (const SPOOLER_STATUS_ROW* row = kSpoolerStatus; row->Status; ++row) {
    if (row->Status != status) continue;
    // For 64 the row's own value is not used: detail 130 gives PRINTER_STATUS_WARMING_UP, 132
    // gives PRINTER_STATUS_PRINTING, and any other detail gives 0.
    if (status == 64) *spoolerStatus = detail == 130 ? PRINTER_STATUS_WARMING_UP : detail == 132 ? PRINTER_STATUS_PRINTING : 0;
    else *spoolerStatus = row->SpoolerStatus;
    return TRUE;
  }
  return FALSE;
}
