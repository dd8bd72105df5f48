// The overlay list and its sections of the list file: [OverlayFiles] with the count, then one
// [OverlayItemN] per bitmap file.
#include <cstring>

#include "rv442ui.h"

namespace {

const WCHAR OverlaySection[] = u"OverlayFiles";

void EnableOverlayDelete(HWND page) {
  EnableWindow(GetDlgItem(page, IDC_OVERLAY_DELETE), SelectedSlot(GetDlgItem(page, IDC_OVERLAY_LIST), TRUE) > 0);
}

}  // namespace

void LoadOverlayList(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return;
  POVERLAY_ENTRY list = state->OverlayList;
  // Slot 0 always holds the no-watermark entry, marked used; the file's entries fill slots from 1.
  memset(list, 0, sizeof(OVERLAY_ENTRY) * OVERLAY_SLOTS);
  CopyStringZeroFill(list[0].Title, state->NoWatermarkName, OVERLAY_TITLE_CHARS);
  list[0].Used = 1;

  WCHAR file[MAX_PATH];
  if (GetWatermarkListPath(file)) {
    // NumberOfItems counts slot 0 too. The default 1 reads no sections, and a count of 3 reads
    // OverlayItem1 and OverlayItem2; reading also stops at OVERLAY_SLOTS.
    int count = static_cast<int>(GetPrivateProfileIntW(OverlaySection, u"NumberOfItems", 1, file));
    for (int n = 1; n < count && n < OVERLAY_SLOTS; ++n) {
      WCHAR section[24];
      wsprintfW(section, u"OverlayItem%d", n);
      OVERLAY_ENTRY& entry = list[n];
      GetPrivateProfileStringW(section, u"Name", u"", entry.Title, OVERLAY_TITLE_CHARS, file);
      // The whole path field: a shorter read would cut long paths.
      GetPrivateProfileStringW(section, u"FullPathName", u"", entry.FullPath, MAX_PATH, file);
      // An entry that lacks either its name or its path is zeroed, which leaves its slot free for
      // AddOverlayItem.
      entry.Used = entry.Title[0] && entry.FullPath[0];
      if (!entry.Used) memset(&entry, 0, sizeof entry);
    }
  }

  HWND combo = GetDlgItem(page, IDC_OVERLAY_LIST);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < OVERLAY_SLOTS; ++i) {
    if (!list[i].Used) continue;
    LRESULT entry = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list[i].Title));
    // The item data holds the slot index, so later code finds the slot from the entry and not from
    // the entry's position.
    if (entry >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(entry), i);
  }
  SelectOverlayOfPath(page, ui);
  EnableOverlayDelete(page);
}

void SelectOverlayOfPath(HWND page, PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return;
  WCHAR path[MAX_PATH];
  CopyStringZeroFill(path, ui->UiDevMode->dmPrivate.OverlayPath, MAX_PATH);
  int slot = 0;
  // With an empty path the loop does not run and slot 0 stays chosen; paths are compared without
  // regard to case.
  for (int i = 1; path[0] && i < OVERLAY_SLOTS; ++i)
    if (state->OverlayList[i].Used && lstrcmpiW(state->OverlayList[i].FullPath, path) == 0) {
      slot = i;
      break;
    }
  HWND combo = GetDlgItem(page, IDC_OVERLAY_LIST);
  int entry = FindEntryOfSlot(combo, TRUE, slot);
  // When no entry carries that slot, the first entry is selected.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry < 0 ? 0 : entry), 0);
}

void SaveOverlayList(const OVERLAY_ENTRY* list) {
  WCHAR file[MAX_PATH];
  if (!GetWatermarkListPath(file)) return;
  // Only sections written whole are counted: a failed one would be read with older content,
  // so the next entry takes its number.
  int n = 1;
  // Section numbers are compacted over the free slots. For example, used slots 2 and 5 are written
  // as OverlayItem1 and OverlayItem2.
  for (int i = 1; i < OVERLAY_SLOTS; ++i) {
    if (!list[i].Used) continue;
    WCHAR section[24];
    wsprintfW(section, u"OverlayItem%d", n);
    if (WriteProfileText(section, u"Name", list[i].Title, file) &&
        WriteProfileText(section, u"FullPathName", list[i].FullPath, file))
      ++n;
  }
  WCHAR count[12];
  wsprintfW(count, u"%d", n);
  // n ends one above the last section written, which matches LoadOverlayList reading sections 1 to
  // count - 1. Higher sections left from earlier saves stay in the file but are not read.
  WritePrivateProfileStringW(OverlaySection, u"NumberOfItems", count, file);
}

void AddOverlayItem(HWND page, LPCWSTR fullPath, LPCWSTR title, POVERLAY_ENTRY list) {
  int slot = 1;
  while (slot < OVERLAY_SLOTS && list[slot].Used) ++slot;
  if (slot >= OVERLAY_SLOTS) return;
  HWND combo = GetDlgItem(page, IDC_OVERLAY_LIST);
  LRESULT entry = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
  // The slot is filled only after the combo accepts the string, so the list and the combo stay in
  // step.
  if (entry < 0) return;
  SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(entry), slot);
  CopyStringZeroFill(list[slot].FullPath, fullPath, MAX_PATH);
  CopyStringZeroFill(list[slot].Title, title, OVERLAY_TITLE_CHARS);
  list[slot].Used = 1;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  EnableOverlayDelete(page);
}

void RemoveOverlayItem(HWND page, POVERLAY_ENTRY list) {
  HWND combo = GetDlgItem(page, IDC_OVERLAY_LIST);
  LRESULT entry = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  int slot = SelectedSlot(combo, TRUE);
  // This returns when nothing is selected (CB_ERR) or when the no-watermark entry at slot 0 is
  // selected, so slot 0 can never be removed.
  if (entry <= 0 || slot <= 0 || slot >= OVERLAY_SLOTS) return;
  memset(&list[slot], 0, sizeof list[slot]);
  SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(entry), 0);
  // Entry is above 0 here, so the entry above it exists to take the selection.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry - 1), 0);
  EnableOverlayDelete(page);
}
