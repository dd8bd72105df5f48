// The custom-form list of the page state: the spooler's custom forms fetched into slots,
// and the custom entries of the Paper page's size list that point at them.
#include "paper_page.h"

namespace {

HWND SizeList(HWND page) { return GetDlgItem(page, IDC_PAPER_SIZE); }

}  // namespace

void CopyCustomFormToDevmode(const CUSTOMFORM* form, DEVMODEW* dm) {
  dm->dmPaperWidth = static_cast<short>(form->FormWidth / 100);
  dm->dmPaperLength = static_cast<short>(form->FormHeight / 100);
  CopyStringZeroFill(dm->dmFormName, form->FormName, CCHFORMNAME);
  dm->dmPaperSize = static_cast<short>(form->FormPaperId);
  // The renderer finds the form by its paper id, or by its name when the id is not named.
  dm->dmFields |= DM_PAPERSIZE | DM_FORMNAME;
}

void FormatPaperSizeText(LPWSTR buffer, DWORD width, DWORD length) {
  int w = static_cast<int>(width / 100), l = static_cast<int>(length / 100);
  wsprintfW(buffer, u" %d.%01d x %d.%01d mm", w / 10, w % 10, l / 10, l % 10);
}

int EntrySlot(HWND combo, PCUSTOMFORM_LIST list, int entry) {
  if (!list || !list->Slots || entry < 0) return -1;
  LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0);
  if (data == CB_ERR || data < 0 || data >= list->Capacity || data >= CUSTOMFORM_SLOTS) return -1;
  int slot = static_cast<int>(data);
  return list->Slots[slot].Next == SLOT_FREE ? -1 : slot;
}

void SelectPaperSizeItem(HWND page, PCUSTOMFORM_LIST list, int entry) {
  if (entry < 0) entry = 1;
  WCHAR text[SIZE_TEXT_CHARS] = {};
  if (entry < FIRST_CUSTOM_ENTRY) {
    FormatPaperSizeText(text, UiPaperList[entry].Width, UiPaperList[entry].Length);
  } else {
    int slot = EntrySlot(SizeList(page), list, entry);
    // An entry that points at no form shows A4 rather than another form's size.
    if (slot < 0) {
      entry = 1;
      FormatPaperSizeText(text, UiPaperList[1].Width, UiPaperList[1].Length);
    } else {
      FormatPaperSizeText(text, list->Slots[slot].Form.FormWidth, list->Slots[slot].Form.FormHeight);
    }
  }
  SetDlgItemTextW(page, IDC_PAPER_SIZE_TEXT, text);
  SendMessageW(SizeList(page), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

void ClearCustomSizeItems(HWND page) {
  HWND combo = SizeList(page);
  int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = count - 1; i >= FIRST_CUSTOM_ENTRY; --i) SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
}

void AddCustomSizeItems(HWND page, PCUSTOMFORM_LIST list, SHORT paperId, int* entry) {
  HWND combo = SizeList(page);
  // The walk stops after as many forms as there are slots, whatever the chain says.
  int slot = list->Head;
  for (int steps = 0; slot >= 0 && slot < CUSTOMFORM_SLOTS && steps < CUSTOMFORM_SLOTS; ++steps) {
    const CUSTOMFORM_SLOT& s = list->Slots[slot];
    WCHAR name[33];
    CopyStringZeroFill(name, s.Form.FormName, 32);
    LRESULT added = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (added >= 0) {
      SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(added), slot);
      if (entry && paperId && paperId == static_cast<SHORT>(s.Form.FormPaperId)) *entry = static_cast<int>(added);
    }
    slot = s.Next;
  }
}

void LoadCustomForms(HWND page, PUIDATA ui, int* entry) {
  PCUSTOMFORM_LIST list = &UiStateOf(ui)->CustomForms;
  list->Capacity = CUSTOMFORM_SLOTS;
  list->Head = SLOT_LAST;
  DWORD needed = 0, count = 0;
  if (ui->UiEnumForms && ui->UiEnumForms(ui->UiPrinter, nullptr, 0, &needed, &count) && count > 0 && needed > 0) {
    auto* forms = static_cast<PCUSTOMFORM>(GlobalAlloc(GPTR, needed));
    DWORD returned = 0;
    if (forms && ui->UiEnumForms(ui->UiPrinter, forms, needed, &needed, &returned)) {
      // No more than the buffer holds (the forms may have changed between the two calls)
      // and no more than the slots take.
      DWORD fits = static_cast<DWORD>(GlobalSize(forms) / sizeof(CUSTOMFORM));
      count = returned < fits ? returned : fits;
      if (count > CUSTOMFORM_SLOTS) count = CUSTOMFORM_SLOTS;
      for (DWORD i = 0; i < count; ++i) {
        list->Slots[i].Form = forms[i];
        list->Slots[i].Form.FormName[31] = 0;
      }
    } else {
      count = 0;
    }
    if (forms) GlobalFree(forms);
  } else {
    count = 0;
  }
  if (count > 0) {
    for (DWORD i = 0; i < count; ++i) list->Slots[i].Next = static_cast<INT>(i + 1);
    list->Slots[count - 1].Next = SLOT_LAST;
    list->Head = 0;
    int found = entry ? *entry : -1;
    AddCustomSizeItems(page, list, ui->UiDevMode->dmPublic.dmPaperSize, &found);
    if (entry) *entry = found;
    list->Selected = found - FIRST_CUSTOM_ENTRY;
  }
  for (DWORD i = count; i < CUSTOMFORM_SLOTS; ++i) list->Slots[i].Next = SLOT_FREE;
}
