// What a report does to the screen and the spooler: the status dialog's texts, icon and step
// picture, the information fields and the printer's spooler status.
#include "statmon.h"

namespace {

// The information fields in the order they are put into the dialog.
const int kFieldControls[10] = {IDC_INPUT_TRAY,  IDC_CURRENT_PAGE, IDC_PAPER_TYPE,    IDC_PAPER_MEDIA, IDC_JOB_NAME,
                                IDC_MANUAL_TRAY, IDC_MAIN_TRAY,    IDC_PRINT_COUNTER, IDC_CAPABILITY,  IDC_CARTRIDGE_STATE};

// Maps index 0 to 9 to the state buffer shown in kFieldControls[i]; ShownFields uses the same
// index. The two lists must keep the same order, and i is not range-checked.
char* FieldText(int i) {
  char* fields[10] = {g_Monitor.InputTray,    g_Monitor.CurrentPage,  g_Monitor.PaperType,    g_Monitor.PaperMedia,
                      g_Monitor.JobName,      g_Monitor.ManualTrayText, g_Monitor.MainTrayText, g_Monitor.PrintCounter,
                      g_Monitor.Capability,   g_Monitor.CartridgeState};
  return fields[i];
}

const char* const kPaperSizes[] = {"Letter",  "A4",         "Legal",     "B5",        "A3",    "B4",
                                   "A5",      "Legal13",    "PostCard",  "PostCard #2", "Executive", "Monarch",
                                   "Statement", "Ledgr",    "DL",        "C5",        "COM-10", "Envelop"};
const char* const kMedia[] = {"Plain paper", "Transparency", "Thick paper", "Envelope paper",
                              "Card",        "Preprinted",   "Recycled",    "Vellum"};

// Codes 0 to 17 index kPaperSizes directly, a few higher codes have names of their own, and every
// other code gives "Unknown". Example: detail 0x0201 reaches here as 0x0201 & 0x7F = 1, which
// gives "A4".
const char* PaperSizeName(DWORD code) {
  if (code < sizeof kPaperSizes / sizeof kPaperSizes[0]) return kPaperSizes[code];
  switch (code) {
    case 100: return "8K";
    case 101: return "16k";
    case 102: return "32k";
    case 103: return "Long Paper";
    case 127: return "User Define";
    default: return "Unknown";
  }
}

// Codes 0 to 7 name a medium; 8 and above give "unknown".
const char* MediaName(DWORD code) { return code < 8 ? kMedia[code] : "unknown"; }

// The dialog's part under a control, to be painted again: its background shows through there.
BOOL InvalidateUnder(HWND item) {
  RECT rc;
  if (!item || !GetWindowRect(item, &rc)) return FALSE;
  // GetWindowRect gives screen coordinates, so both corners are mapped into the dialog's client
  // area before invalidating. Erasing is on so the background is drawn again under the new text.
  MapWindowPoints(nullptr, g_Monitor.Dialog, reinterpret_cast<POINT*>(&rc), 2);
  InvalidateRect(g_Monitor.Dialog, &rc, TRUE);
  return TRUE;
}

// Puts a text into a dialog control and repaints that part of the dialog.
void ShowText(int control, const char* text) {
  SetDlgItemTextA(g_Monitor.Dialog, control, text);
  InvalidateUnder(GetDlgItem(g_Monitor.Dialog, control));
}

// The comparison ignores case, so a text that differs only in letter case is not sent again. On a
// change, the shown copy is cut to size bytes.
void ShowIfChanged(int control, const char* text, char* shown, int size) {
  if (lstrcmpiA(text, shown) == 0) return;
  ShowText(control, text);
  CopyText(shown, text, size);
}

void ReadCartridgeFields(BOOL upperCaseK) {
  UINT ep = ReadStatusInt(SF_JOB, "EPStatus");
  // Bit 8 wins over bit 4, and otherwise the cartridge is "New"; for example, EPStatus 0x0C gives
  // "EP life is out".
  CopyField(g_Monitor.CartridgeState, (ep & 8) ? "EP life is out" : (ep & 4) ? "Used" : "New");
  static const char* const kUpper[] = {"2K", "6K", "10K"};
  static const char* const kLower[] = {"2k", "6k", "10K"};
  // The low two bits pick a capability name, and the value 3 leaves the field as it was. Example:
  // EPStatus 5 gives "Used" and index 1, which is "6K" or "6k" depending on upperCaseK.
  if ((ep & 3) != 3) CopyField(g_Monitor.Capability, (upperCaseK ? kUpper : kLower)[ep & 3]);
}

void ReadLifeCounter() {
  char counter[128];
  // A missing key reads as "0"; CopyField then cuts the 128-byte read to a field.
  GetPrivateProfileStringA(SF_JOB, "LifeCounter", "0", counter, sizeof counter, g_Monitor.StatusFilePath);
  CopyField(g_Monitor.PrintCounter, counter);
}

// The information field a report of status `status` fills; any other status empties the
// status text.
void FillInformationField(DWORD status, DWORD detail) {
  // Read once: while a query is pending, statuses 113, 114 and 115 store "None" instead of the
  // reported value.
  BOOL query = QueryPending();
  char text[FIELD_TEXT_SIZE];
  switch (status) {
    case 65:
      ReadLifeCounter();
      break;
    case 66: {
      UINT manual = ReadStatusInt(SF_JOB, "ManualTray");
      // Bit 0x80 marks the value as valid, and without it the field keeps its old text. Any of the
      // low seven bits set means paper is present.
      if (manual & 0x80) CopyField(g_Monitor.ManualTrayText, (manual & 0x7F) ? "Not Empty" : "Empty");
      UINT tray = ReadStatusInt(SF_JOB, "Tray1");
      if (tray & 0x80) GetTrayPaperName(tray & 0x7F, g_Monitor.MainTrayText);
      break;
    }
    case 67:
      ReadCartridgeFields(FALSE);
      break;
    case 113:
      wsprintfA(text, "%d", static_cast<int>(detail));
      CopyField(g_Monitor.CurrentPage, query ? "None" : text);
      break;
    case 114:
      // Details other than 128, 129 and 255 leave the input tray text unchanged.
      if (query) CopyField(g_Monitor.InputTray, "None");
      else if (detail == 128) CopyField(g_Monitor.InputTray, "Manual Tray");
      else if (detail == 129) CopyField(g_Monitor.InputTray, "Main Tray");
      else if (detail == 255) CopyField(g_Monitor.InputTray, "Auto");
      break;
    case 115:
      // The low seven bits give the size and bits 8 to 14 the medium. Example: 0x0301 gives "A4"
      // and "Envelope paper".
      CopyField(g_Monitor.PaperType, query ? "None" : PaperSizeName(detail & 0x7F));
      CopyField(g_Monitor.PaperMedia, query ? "None" : MediaName((detail >> 8) & 0x7F));
      break;
    case 123:
      ReadReportedPrinterName();
      break;
    case 124:
      // High byte, then low byte: detail 0x0205 gives "2.5".
      wsprintfA(text, "%d.%d", static_cast<int>((detail >> 8) & 0xFF), static_cast<int>(detail & 0xFF));
      CopyField(g_Monitor.Firmware, text);
      break;
    default:
      CopyField(g_Monitor.StatusText, "");
  }
}

void CreateStatusDialog(HWND owner) {
  HWND dialog = CreateDialogParamA(g_Monitor.Instance, "GENERAL", owner, GeneralDlgProc, 0);
  if (!dialog) return;
  g_Monitor.Dialog = dialog;
  ShowWindow(dialog, SW_SHOWNORMAL);
  // The dialog is made topmost only while it takes the foreground, then set back, so it does not
  // stay above other windows.
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  SetForegroundWindow(dialog);
  SetActiveWindow(dialog);
  SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
}

// Called only when a dialog exists; it restores a minimized dialog before activating it.
void RaiseStatusDialog() {
  HWND dialog = g_Monitor.Dialog;
  ShowWindow(dialog, SW_RESTORE);
  SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  SetForegroundWindow(dialog);
  SetActiveWindow(dialog);
}

// A program started by the language monitor ends when the job it was started for is
// cancelled; the main window goes once, after everything that still needs it.
void CloseOnCancelledJob(HWND window) {
  ControlCurrentJob(JOB_CONTROL_CANCEL);
  g_Monitor.Closing = 1;
  WriteButtonEvent(g_Monitor.Current.Status | (g_Monitor.Current.Detail << 16), BUTTON_DELETE_JOB);
  StopTimers();
  g_Monitor.Current.Detail = 0;
  g_Monitor.Previous.Status = 0;
  WriteLmPrinterStatus(LM_STATUS_CLOSED, 0);
  // Falls back to the given window when MainWindow is unset. Dialog is cleared first, so later
  // code does not use the handle while the windows go.
  HWND main = g_Monitor.MainWindow ? g_Monitor.MainWindow : window;
  g_Monitor.Dialog = nullptr;
  DestroyWindow(main);
}

// Runs the row's side effects; FALSE when the program is closing and nothing may be shown.
BOOL ApplyRowEffects(HWND window, const ALERT_ROW& row, DWORD detail, DWORD textFlag, BOOL* instructionsShown) {
  // Effects in this first switch only change state and run even without the text flag. Job actions
  // below run only with it, so a repaint of a picture never resumes or cancels a job.
  switch (row.Effect) {
    case EFFECT_CARTRIDGE_FIELDS:
      ReadCartridgeFields(TRUE);
      ReadLifeCounter();
      break;
    case EFFECT_CARTRIDGE_NONE:
      CopyField(g_Monitor.CartridgeState, "None");
      CopyField(g_Monitor.Capability, "None");
      break;
    case EFFECT_CABLE:
      // Set even when nothing is shown, because the dialog or the text flag may be missing.
      g_Monitor.CableTextShown = 1;
      if (textFlag && g_Monitor.Dialog) {
        // The steps go straight into the control; the alert's own instructions stay kept.
        static const char kCableSteps[] =
            "1. Delete job\n\n2. Connect printer cable\n\n3. Power off then on printer\n\n4. Re-send job again";
        ShowText(IDC_INSTRUCTIONS, kCableSteps);
        CopyText(g_Monitor.ShownInstructions, kCableSteps, INSTRUCTIONS_SIZE);
        *instructionsShown = TRUE;
      }
      break;
    default:
      break;
  }
  if (!textFlag) return TRUE;
  switch (row.Effect) {
    case EFFECT_SERVICE_NUMBER: {
      char text[FIELD_TEXT_SIZE];
      // Example: detail 129 gives "Service Call(No.03)".
      wsprintfA(text, "Service Call(No.%02d)", static_cast<int>(detail - 126));
      CopyField(g_Monitor.StatusText, text);
      break;
    }
    case EFFECT_READY:
    case EFFECT_READY_QUERY:
      ControlCurrentJob(JOB_CONTROL_RESUME);
      WriteReadyStamp(row.Effect == EFFECT_READY ? "ValueCode" : "e_ValueCode");
      break;
    case EFFECT_CANCEL_JOB:
      ControlCurrentJob(JOB_CONTROL_CANCEL);
      break;
    case EFFECT_CLOSE_CANCELLED:
      CloseOnCancelledJob(window);
      // FALSE makes ApplyAlertStatus return before it touches the windows just destroyed.
      return FALSE;
    default:
      break;
  }
  return TRUE;
}

}  // namespace

void GetTrayPaperName(UINT code, char* text) {
  // Bits 1 to 6 hold the size and bit 0 means paper is loaded. Example: 0x11 gives "Letter", and
  // 0x10 gives "Letter (Empty)". "No Cassette" never gets "(Empty)"; sizes not listed get the
  // fixed fallback name.
  UINT size = (code >> 1) & 0x3F;
  const char* name;
  switch (size) {
    case 0: name = "No Cassette"; break;
    case 2: name = "A4"; break;
    case 3: name = "A3"; break;
    case 5: name = "B4"; break;
    case 6: name = "B5"; break;
    case 8: name = "Letter"; break;
    case 12: name = "Legal"; break;
    case 15: name = "A5"; break;
    default: name = "\xce\xb4\xd6\xaa"; break;
  }
  CopyField(text, name);
  if (size != 0 && !(code & 1)) {
    char full[FIELD_TEXT_SIZE];
    wsprintfA(full, "%s (Empty)", name);
    CopyField(text, full);
  }
}

int IsModalAlert() {
  if (!g_Monitor.IsAlert) return 0;
  // 0 means no alert, 1 an alert, and 2 an alert whose status raises the dialog;
  // UpdateStatusFields brings an open dialog forward only on 2.
  return IsRaisingStatus(g_Monitor.Current.Status) ? 2 : 1;
}

BOOL SetPrinterByStatus(DWORD status) {
  static BOOL inProgress = FALSE;
  // A call made while another is still running returns FALSE and leaves the spooler alone. The
  // detail is always Current.Detail, whatever status is passed.
  if (inProgress) return FALSE;
  inProgress = TRUE;
  DWORD spooler = 0;
  // SetSpoolerStatus runs only when the table gives a spooler status for this status and detail.
  BOOL set = SpoolerStatusFor(status, g_Monitor.Current.Detail, &spooler) && SetSpoolerStatus(spooler);
  inProgress = FALSE;
  return set;
}

void DrawStepPicture() {
  HWND item = GetDlgItem(g_Monitor.Dialog, IDC_STEP_PICTURE);
  if (!item) return;
  // The control's pending paint goes first, or it would erase the picture drawn after it.
  UpdateWindow(item);
  // The bitmap is loaded on each draw and deleted at the end; PictureId is IDB_NO_PICTURE when the
  // alert has no picture for the step.
  HBITMAP picture = LoadBitmapA(g_Monitor.Instance, MAKEINTRESOURCEA(g_Monitor.PictureId));
  if (!picture) return;
  HDC hdc = GetDC(item);
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(memory, picture);
  // The 250 x 160 source is shrunk to 212 x 136 at the control's top-left corner.
  StretchBlt(hdc, 0, 0, STEP_PICTURE_WIDTH, STEP_PICTURE_HEIGHT, memory, 0, 0, 250, 160, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(item, hdc);
  DeleteObject(picture);
}

// The dialog's part under a control, repainted: its background shows through there again.
void RepaintUnder(HWND item) {
  if (InvalidateUnder(item)) UpdateWindow(g_Monitor.Dialog);
}

void DrawStatusIcon() {
  HWND item = GetDlgItem(g_Monitor.Dialog, IDC_STATUS_ICON);
  if (!item) return;
  if (!g_Monitor.IconId) {
    // No icon for a state the program cannot name: the one shown before goes.
    if (SendMessageA(item, STM_GETICON, 0, 0)) {
      SendMessageA(item, STM_SETICON, 0, 0);
      RepaintUnder(item);
    }
    return;
  }
  UpdateWindow(item);
  HICON icon = LoadIconA(g_Monitor.Instance, MAKEINTRESOURCEA(g_Monitor.IconId));
  if (!icon) return;
  // The control keeps the icon too, so that a repaint of the dialog shows the same one.
  SendMessageA(item, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  HDC hdc = GetDC(item);
  // Zero width and height with DI_DEFAULTSIZE draw the icon at the system's icon size.
  DrawIconEx(hdc, 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE | DI_COMPAT | DI_DEFAULTSIZE);
  ReleaseDC(item, hdc);
}

void ApplyAlertStatus(HWND window, DWORD status, DWORD detail, DWORD textFlag) {
  // Reset on each call, so the picture stays IDB_NO_PICTURE when there is no row, the step is
  // outside 1 to 5, or the row has no picture for that step. IconId is not reset: a row with Icon
  // 0 keeps the last icon.
  g_Monitor.PictureId = IDB_NO_PICTURE;
  BOOL instructionsShown = FALSE;
  if (const ALERT_ROW* row = FindAlertRow(status, detail)) {
    if (row->Icon) g_Monitor.IconId = row->Icon == ICON_NONE ? 0 : row->Icon;
    if (g_Monitor.Step >= 1 && g_Monitor.Step <= 5 && row->Pictures[g_Monitor.Step - 1])
      g_Monitor.PictureId = row->Pictures[g_Monitor.Step - 1];
    if (textFlag) {
      if (row->Text) CopyField(g_Monitor.StatusText, row->Text);
      if (row->Instructions) CopyText(g_Monitor.Instructions, row->Instructions, INSTRUCTIONS_SIZE);
    }
    if (!ApplyRowEffects(window, *row, detail, textFlag, &instructionsShown)) return;
  }
  // With no dialog the texts stay in g_Monitor, and ShowAllTexts puts them in at WM_INITDIALOG.
  if (!g_Monitor.Dialog) return;
  // Without the text flag the texts are as they were: a repaint of the picture keeps what
  // the controls show, the cable alert's steps among them.
  if (textFlag) {
    ShowIfChanged(IDC_STATUS_TEXT, g_Monitor.StatusText, g_Monitor.ShownStatusText, FIELD_TEXT_SIZE);
    if (!instructionsShown)
      ShowIfChanged(IDC_INSTRUCTIONS, g_Monitor.Instructions, g_Monitor.ShownInstructions, INSTRUCTIONS_SIZE);
  }
  // The dialog's own pending paint erases under its children: it goes first, or it would
  // wipe the icon and the picture drawn here.
  UpdateWindow(g_Monitor.Dialog);
  DrawStatusIcon();
  DrawStepPicture();
}

void UpdateStatusFields(HWND owner) {
  if (QueryPending()) {
    CopyField(g_Monitor.JobName, "None");
  } else {
    char name[FIELD_TEXT_SIZE];
    if (GetFirstJobDocumentName(name)) CopyField(g_Monitor.JobName, name);
  }
  if (g_Monitor.IsAlert) SetPrinterByStatus(g_Monitor.Current.Status);
  if (!g_Monitor.Dialog) {
    DWORD detail = g_Monitor.Current.Detail;
    // In language-monitor mode, status 64 with detail 129 to 132 does not open the dialog even
    // though it is an alert. A non-alert does not open it either, but it still fills its field.
    BOOL normalState = g_Monitor.Current.Status == 64 && detail >= 129 && detail <= 132;
    if (!g_Monitor.UserMode && (!g_Monitor.IsAlert || normalState)) {
      // Not shown yet, but kept: the dialog shows the fields once it opens.
      if (!g_Monitor.IsAlert) FillInformationField(g_Monitor.Current.Status, detail);
      g_Monitor.Current.Status = 0;
      return;
    }
    CreateStatusDialog(owner);
  } else if (IsModalAlert() == 2) {
    RaiseStatusDialog();
  }
  // A pending request starts the step timer once the dialog exists; the request is cleared whether
  // or not the timer was already running.
  if (g_Monitor.StepTimerRequest) {
    if (g_Monitor.StepTimerState != STEP_TIMER_RUNNING && g_Monitor.MainWindow) {
      SetTimer(g_Monitor.MainWindow, STEP_TIMER, STEP_PERIOD, nullptr);
      g_Monitor.StepTimerState = STEP_TIMER_RUNNING;
    }
    g_Monitor.StepTimerRequest = 0;
  }
  if (g_Monitor.IsAlert) {
    // -1 leaves the Continue button as it is.
    int state = ContinueButtonState(g_Monitor.Current.Status);
    if (state >= 0 && g_Monitor.Dialog) EnableWindow(GetDlgItem(g_Monitor.Dialog, IDC_CONTINUE), state);
    ApplyAlertStatus(owner, g_Monitor.Current.Status, g_Monitor.Current.Detail, 1);
    return;
  }
  // Non-alert reports only fill state; ShowFieldTexts moves them into the controls.
  FillInformationField(g_Monitor.Current.Status, g_Monitor.Current.Detail);
}

void ShowFieldTexts() {
  if (!g_Monitor.Dialog) return;
  if (QueryPending()) {
    // Lower case here against "None" in FillInformationField. ShowIfChanged ignores case, so
    // moving between the two does not redraw a field.
    CopyField(g_Monitor.InputTray, "none");
    CopyField(g_Monitor.CurrentPage, "none");
    CopyField(g_Monitor.PaperType, "none");
    CopyField(g_Monitor.PaperMedia, "none");
    CopyField(g_Monitor.JobName, "none");
  }
  for (int i = 0; i < 10; ++i) ShowIfChanged(kFieldControls[i], FieldText(i), g_Monitor.ShownFields[i], FIELD_TEXT_SIZE);
}

// Sets every control without comparing and with no extra invalidation, then makes each shown copy
// match, so later ShowIfChanged calls start from what the controls hold.
void ShowAllTexts() {
  HWND dialog = g_Monitor.Dialog;
  SetDlgItemTextA(dialog, IDC_STATUS_TEXT, g_Monitor.StatusText);
  CopyField(g_Monitor.ShownStatusText, g_Monitor.StatusText);
  SetDlgItemTextA(dialog, IDC_INSTRUCTIONS, g_Monitor.Instructions);
  CopyText(g_Monitor.ShownInstructions, g_Monitor.Instructions, INSTRUCTIONS_SIZE);
  for (int i = 0; i < 10; ++i) {
    SetDlgItemTextA(dialog, kFieldControls[i], FieldText(i));
    CopyField(g_Monitor.ShownFields[i], FieldText(i));
  }
}
