// The custom paper dialog (dialog IDD_CUSTOM_PAPER): names, saves and deletes the custom
// paper sizes, changing the spooler's forms at once through UIDATA's form operations and
// keeping the page state's custom-form list in step.
#include "paper_page.h"

namespace {

// String resource ids for the captions and texts of ShowResMessageBox.
#define CAPTION_CUSTOM_PAPER 2003
#define TEXT_INVALID_CHOICE 2015
#define TEXT_OVERWRITE 2016
#define CAPTION_NAME_CONFLICT 2017

// Sizes in the dialog are 0.1 mm, in the forms 0.001 mm.
#define FORM_UNITS_PER_DIALOG_UNIT 100

// The pointer is stored at WM_INITDIALOG. Before that, or when it fails validation or has no
// state, this returns null, and WM_COMMAND then does nothing.
PUIDATA DialogUIData(HWND dialog) {
  auto* ui = reinterpret_cast<PUIDATA>(GetWindowLongPtrW(dialog, DWLP_USER));
  return IsValidUIData(ui) && UiStateOf(ui) ? ui : nullptr;
}

HWND NameList(HWND dialog) { return GetDlgItem(dialog, IDC_CUSTOM_NAME); }

PCUSTOMFORM_LIST ListOf(PUIDATA ui) { return &UiStateOf(ui)->CustomForms; }

void ShowFormSize(HWND dialog, const CUSTOMFORM& form) {
  // Form units are divided by 100 for display. For example, a width of 210000 shows as 2100, which
  // is 210.0 mm.
  SetDlgItemInt(dialog, IDC_CUSTOM_WIDTH, form.FormWidth / FORM_UNITS_PER_DIALOG_UNIT, FALSE);
  SetDlgItemInt(dialog, IDC_CUSTOM_LENGTH, form.FormHeight / FORM_UNITS_PER_DIALOG_UNIT, FALSE);
}

// Shows the size of the form behind an entry of the name list.
void ShowEntrySize(HWND dialog, PUIDATA ui, int entry) {
  // CB_GETCURSEL's -1, or an entry whose slot is free, gives a slot of -1. The size fields then
  // stay as they are.
  int slot = EntrySlot(NameList(dialog), ListOf(ui), entry);
  if (slot >= 0) ShowFormSize(dialog, ListOf(ui)->Slots[slot].Form);
}

// A form the spooler did not take: the user is told, and the list stays as the spooler has it.
void ReportFormFailure(HWND dialog, PUIDATA ui) {
  ShowResMessageBox(dialog, UiStateOf(ui)->ResourceModule, CAPTION_CUSTOM_PAPER, TEXT_INVALID_CHOICE, MB_ICONWARNING);
}

// Gives the first slot marked SLOT_FREE, or -1 when all CUSTOMFORM_SLOTS slots are in use.
int FreeSlot(PCUSTOMFORM_LIST list) {
  for (int i = 0; i < CUSTOMFORM_SLOTS; ++i)
    if (list->Slots[i].Next == SLOT_FREE) return i;
  return -1;
}

int FindName(HWND dialog, LPCWSTR name) {
  // A start of -1 searches the whole list. The match ignores case, so a typed "a5" finds an entry
  // "A5".
  LRESULT found = SendMessageW(NameList(dialog), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  return found == CB_ERR ? -1 : static_cast<int>(found);
}

// A longer name is taken cut to 31 characters.
void ReadName(HWND dialog, CUSTOMFORM* record) {
  *record = CUSTOMFORM{};
  // The limit of 32 counts the terminator, so at most 31 characters are read.
  GetDlgItemTextW(dialog, IDC_CUSTOM_NAME, record->FormName, 32);
  record->FormName[31] = 0;
}

void ReadRecord(HWND dialog, CUSTOMFORM* record) {
  ReadName(dialog, record);
  // Each size is clamped to the dialog's range before scaling, so an out-of-range entry is saved
  // at the nearest limit. For example, the default 2100 becomes 210000.
  record->FormWidth = static_cast<DWORD>(GetDlgItemIntClamped(dialog, IDC_CUSTOM_WIDTH, CUSTOM_WIDTH_MIN, CUSTOM_WIDTH_MAX)) *
                      FORM_UNITS_PER_DIALOG_UNIT;
  record->FormHeight = static_cast<DWORD>(GetDlgItemIntClamped(dialog, IDC_CUSTOM_LENGTH, CUSTOM_LENGTH_MIN, CUSTOM_LENGTH_MAX)) *
                       FORM_UNITS_PER_DIALOG_UNIT;
}

void OverwriteForm(HWND dialog, PUIDATA ui, PCUSTOMFORM record, int entry) {
  int slot = EntrySlot(NameList(dialog), ListOf(ui), entry);
  if (slot < 0) return;
  CUSTOMFORM& form = ListOf(ui)->Slots[slot].Form;
  // Answering No changes nothing and shows the slot's stored size again over the typed one.
  if (ShowResMessageBox(dialog, UiStateOf(ui)->ResourceModule, CAPTION_NAME_CONFLICT, TEXT_OVERWRITE, MB_YESNO) != IDYES) {
    ShowFormSize(dialog, form);
    return;
  }
  // The spooler's own spelling of the name, which the typed one matched ignoring case.
  CopyStringZeroFill(record->FormName, form.FormName, 32);
  record->FormPaperId = form.FormPaperId;
  if (!ui->UiSetForm || !ui->UiSetForm(ui->UiPrinter, record)) {
    // The form keeps the size the spooler still has.
    ReportFormFailure(dialog, ui);
    ShowFormSize(dialog, form);
    return;
  }
  // The slot changes only after the spooler accepted the form. The name and id already match, so
  // only the size is copied.
  form.FormWidth = record->FormWidth;
  form.FormHeight = record->FormHeight;
}

void AddForm(HWND dialog, PUIDATA ui, PCUSTOMFORM record) {
  PCUSTOMFORM_LIST list = ListOf(ui);
  // The slot is looked up before the spooler is called, so a full list never creates a spooler
  // form that the dialog could not hold.
  int slot = FreeSlot(list);
  // A full list or an empty name takes no form, in the spooler or here.
  if (slot < 0 || !record->FormName[0]) {
    ReportFormFailure(dialog, ui);
    return;
  }
  WORD paperId = 0;
  if (!ui->UiAddForm || !ui->UiAddForm(ui->UiPrinter, record, &paperId)) {
    ReportFormFailure(dialog, ui);
    return;
  }
  // The spooler's paper id is kept in the slot, so a later overwrite or delete can hand the same
  // id back.
  record->FormPaperId = paperId;
  HWND names = NameList(dialog);
  LRESULT entry = SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->FormName));
  if (entry < 0) return;
  SendMessageW(names, CB_SETITEMDATA, static_cast<WPARAM>(entry), slot);
  SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  list->Slots[slot].Form = *record;
  // SLOT_IN_DIALOG marks a slot in use while the dialog is open. The chain itself is rebuilt from
  // the name list when the dialog closes.
  list->Slots[slot].Next = SLOT_IN_DIALOG;
}

}  // namespace

// 2100 by 2970 in tenths of a millimetre is 210.0 by 297.0 mm.
void ResetCustomPaperFields(HWND dialog, PUIDATA ui) {
  SetDlgItemTextW(dialog, IDC_CUSTOM_NAME, UiStateOf(ui)->UnnamedPaperName);
  SetDlgItemInt(dialog, IDC_CUSTOM_WIDTH, 2100, FALSE);
  SetDlgItemInt(dialog, IDC_CUSTOM_LENGTH, 2970, FALSE);
}

// The chain is walked from Head for at most CUSTOMFORM_SLOTS steps. Each entry's item data is its
// slot index, which EntrySlot reads back later.
void InitCustomPaperDlg(HWND dialog, PUIDATA ui) {
  PCUSTOMFORM_LIST list = ListOf(ui);
  HWND names = NameList(dialog);
  int listed = 0;
  int slot = list->Head;
  for (int steps = 0; slot >= 0 && slot < CUSTOMFORM_SLOTS && steps < CUSTOMFORM_SLOTS; ++steps) {
    CUSTOMFORM_SLOT& s = list->Slots[slot];
    // The next link is read before the slot is marked SLOT_IN_DIALOG below, which overwrites it.
    // From here until RelinkCustomForms, the chain cannot be walked.
    int next = s.Next;
    LRESULT entry = SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.Form.FormName));
    if (entry >= 0) {
      SendMessageW(names, CB_SETITEMDATA, static_cast<WPARAM>(entry), slot);
      ++listed;
    }
    s.Next = SLOT_IN_DIALOG;
    slot = next;
  }
  // Selected is used only when it is an index within the listed entries. A value of -1 or a stale
  // index falls back to the default name and A4 sizes.
  if (listed > 0 && list->Selected >= 0 && list->Selected < listed) {
    SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(list->Selected), 0);
    ShowEntrySize(dialog, ui, list->Selected);
  } else {
    ResetCustomPaperFields(dialog, ui);
  }
}

// While typing, a value above the maximum and leading zeros are corrected. The minimum is applied
// only when focus leaves, so a short number can stand while it is still being typed.
void HandleSizeEdit(HWND dialog, WORD notification, int control, int minimum, int maximum) {
  if (notification == EN_CHANGE) {
    int value = static_cast<int>(GetDlgItemInt(dialog, control, nullptr, TRUE));
    WCHAR text[8] = {};
    int length = GetDlgItemTextW(dialog, control, text, 8);
    if (value > maximum) {
      // For example, a value above the maximum is replaced by the maximum. This write raises
      // EN_CHANGE again, and that pass finds nothing to correct and returns.
      SetDlgItemInt(dialog, control, static_cast<UINT>(maximum), FALSE);
    } else if (length > 1 && text[0] == u'0') {
      // For example, "007" is rewritten as "7". A lone "0" has length 1 and is left alone.
      SetDlgItemInt(dialog, control, static_cast<UINT>(value), TRUE);
    } else {
      return;
    }
    // Typing goes on after the number that was written back.
    int end = GetWindowTextLengthW(GetDlgItem(dialog, control));
    SendDlgItemMessageW(dialog, control, EM_SETSEL, static_cast<WPARAM>(end), end);
  } else if (notification == EN_KILLFOCUS) {
    GetDlgItemIntClamped(dialog, control, minimum, maximum);
  }
}

void SaveCustomPaper(HWND dialog, PUIDATA ui, PCUSTOMFORM record) {
  // A name already in the list, matched ignoring case, overwrites that form after asking. Any
  // other name adds a new form.
  int entry = FindName(dialog, record->FormName);
  if (entry >= 0)
    OverwriteForm(dialog, ui, record, entry);
  else
    AddForm(dialog, ui, record);
}

void DeleteCustomPaper(HWND dialog, PUIDATA ui, PCUSTOMFORM record, int entry) {
  PCUSTOMFORM_LIST list = ListOf(ui);
  HWND names = NameList(dialog);
  int slot = EntrySlot(names, list, entry);
  if (slot < 0) return;
  CUSTOMFORM& form = list->Slots[slot].Form;
  CopyStringZeroFill(record->FormName, form.FormName, 32);
  record->FormPaperId = form.FormPaperId;
  // A form the spooler keeps stays listed; one that is already gone leaves the list too.
  if (!ui->UiDeleteForm || (!ui->UiDeleteForm(ui->UiPrinter, record->FormName) && GetLastError() != ERROR_INVALID_FORM_NAME)) {
    ReportFormFailure(dialog, ui);
    return;
  }
  // A freed slot is not in the name list, so RelinkCustomForms leaves it out of the chain.
  list->Slots[slot].Next = SLOT_FREE;
  SendMessageW(names, CB_DELETESTRING, static_cast<WPARAM>(entry), 0);
  int count = static_cast<int>(SendMessageW(names, CB_GETCOUNT, 0, 0));
  if (count <= 0) {
    ResetCustomPaperFields(dialog, ui);
    return;
  }
  // The selection moves to the entry before the deleted one. For example, deleting entry 3 of 5
  // selects entry 2; deleting entry 0 selects the new entry 0.
  int shown = entry > 0 ? entry - 1 : 0;
  SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  ShowEntrySize(dialog, ui, shown);
}

// The chain is rebuilt in the name list's order, and entries without a live slot are skipped. An
// empty list leaves Head at SLOT_LAST.
void RelinkCustomForms(HWND dialog, PCUSTOMFORM_LIST list) {
  HWND names = NameList(dialog);
  int count = static_cast<int>(SendMessageW(names, CB_GETCOUNT, 0, 0));
  list->Head = SLOT_LAST;
  int previous = -1;
  for (int i = 0; i < count; ++i) {
    int slot = EntrySlot(names, list, i);
    if (slot < 0) continue;
    if (previous < 0)
      list->Head = slot;
    else
      list->Slots[previous].Next = slot;
    previous = slot;
  }
  if (previous >= 0) list->Slots[previous].Next = SLOT_LAST;
}

INT_PTR CALLBACK CustomPaperDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* ui = reinterpret_cast<PUIDATA>(lParam);
      // Without the page state or its slots, the dialog ends at once with 0, and no command is
      // ever handled.
      if (!IsValidUIData(ui) || !UiStateOf(ui) || !UiStateOf(ui)->CustomForms.Slots) {
        EndDialog(hwnd, 0);
        return TRUE;
      }
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      SendDlgItemMessageW(hwnd, IDC_CUSTOM_WIDTH_SPIN, UDM_SETRANGE, 0, MAKELPARAM(CUSTOM_WIDTH_MAX, CUSTOM_WIDTH_MIN));
      SendDlgItemMessageW(hwnd, IDC_CUSTOM_WIDTH, EM_LIMITTEXT, 4, 0);
      SendDlgItemMessageW(hwnd, IDC_CUSTOM_LENGTH_SPIN, UDM_SETRANGE, 0, MAKELPARAM(CUSTOM_LENGTH_MAX, CUSTOM_LENGTH_MIN));
      SendDlgItemMessageW(hwnd, IDC_CUSTOM_LENGTH, EM_LIMITTEXT, 4, 0);
      InitCustomPaperDlg(hwnd, ui);
      return TRUE;
    }
    case WM_COMMAND: {
      PUIDATA ui = DialogUIData(hwnd);
      if (!ui) return TRUE;
      WORD code = HIWORD(wParam);
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: {
          PCUSTOMFORM_LIST list = ListOf(ui);
          // OK and Cancel do the same thing. Saves and deletes already reached the spooler and are
          // not undone; both only relink the slots and keep the selection.
          RelinkCustomForms(hwnd, list);
          LRESULT current = SendMessageW(NameList(hwnd), CB_GETCURSEL, 0, 0);
          // -1 records that nothing was selected. InitCustomPaperDlg then shows the default fields
          // next time.
          list->Selected = current == CB_ERR ? -1 : static_cast<INT>(current);
          EndDialog(hwnd, 0);
          break;
        }
        case IDC_CUSTOM_WIDTH:
          HandleSizeEdit(hwnd, code, IDC_CUSTOM_WIDTH, CUSTOM_WIDTH_MIN, CUSTOM_WIDTH_MAX);
          break;
        case IDC_CUSTOM_LENGTH:
          HandleSizeEdit(hwnd, code, IDC_CUSTOM_LENGTH, CUSTOM_LENGTH_MIN, CUSTOM_LENGTH_MAX);
          break;
        case IDC_CUSTOM_NAME:
          if (code == CBN_SELCHANGE)
            ShowEntrySize(hwnd, ui, static_cast<int>(SendMessageW(NameList(hwnd), CB_GETCURSEL, 0, 0)));
          break;
        case IDC_CUSTOM_SAVE: {
          CUSTOMFORM record;
          ReadRecord(hwnd, &record);
          SaveCustomPaper(hwnd, ui, &record);
          break;
        }
        case IDC_CUSTOM_DELETE: {
          CUSTOMFORM record;
          ReadName(hwnd, &record);
          // Delete works only on a name that is in the list, matched ignoring case. Any other
          // typed name does nothing.
          int entry = FindName(hwnd, record.FormName);
          if (entry >= 0) DeleteCustomPaper(hwnd, ui, &record, entry);
          break;
        }
        default:
          break;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}
