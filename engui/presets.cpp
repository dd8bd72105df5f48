// Presets: named copies of the whole device mode in the printer's data, under
// "\HPresetRoot\CurrentSetting", and the presets state the four pages share.
#include "presets.h"

#include <cstring>

#include "rv442ui.h"
#include "tables.h"

namespace {

// String ids in the resource module; InitPresetList loads the first four into the buffers below.
#define STR_FACTORY_NAME 1235
#define STR_DELETE 1236
#define STR_SAVE 1237
#define STR_UNNAMED 1238
#define STR_PRESET_CAPTION 2001
#define STR_OVERWRITE 2000
#define STR_FACTORY_REFUSED 2006

// The default key: InitPresetList copies it into the state, and KeyOf falls back to it when the
// state has no key.
const WCHAR PresetKeyName[] = u"\\HPresetRoot\\CurrentSetting";
// Told when the printer's data refuses a change; the string table has no text for it.
const WCHAR StoreFailedText[] = u"无法更改打印机中保存的设置。";
const WCHAR NameNeededText[] = u"请输入设置的名称。";
const WCHAR ListFullText[] = u"设置的数目已达上限。";

// Shared by every page. The preset button's action is chosen by comparing its label with
// DeleteText and SaveText, so the label must always be set from these exact strings.
WCHAR FactoryName[80];
WCHAR DeleteText[20];
WCHAR SaveText[20];
WCHAR UnnamedMark[30];

// A stored value that can hold a preset: a binary record of the device mode's size.
BOOL HasPresetShape(DWORD type, DWORD size) { return type == REG_BINARY && size == sizeof(DRIVER_DEVMODE); }

// The printer whose sheets are open, with the full access the store needs; null when it
// cannot be opened.
HANDLE OpenPresetPrinter(PUIDATA ui) {
  DWORD needed = 0;
  // The first call only sizes the buffer. A second handle is then opened by name with full access,
  // and the caller must close it.
  GetPrinterW(ui->UiPrinter, 2, nullptr, 0, &needed);
  if (!needed) return nullptr;
  auto* info = static_cast<PRINTER_INFO_2W*>(GlobalAlloc(GPTR, needed));
  if (!info) return nullptr;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!GetPrinterW(ui->UiPrinter, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) ||
      !OpenPrinterW(info->pPrinterName, &printer, &all))
    printer = nullptr;
  GlobalFree(info);
  return printer;
}

LPCWSTR KeyOf(PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  return state && state->PresetKey[0] ? state->PresetKey : PresetKeyName;
}

// Opens and closes the printer for each write and stores the whole record, so a later read can
// check its size.
BOOL StoreValue(PUIDATA ui, LPCWSTR name, const DRIVER_DEVMODE* dm) {
  HANDLE printer = OpenPresetPrinter(ui);
  if (!printer) return FALSE;
  DWORD status = SetPrinterDataExW(printer, KeyOf(ui), name, REG_BINARY,
                                   reinterpret_cast<LPBYTE>(const_cast<DRIVER_DEVMODE*>(dm)), sizeof(DRIVER_DEVMODE));
  ClosePrinter(printer);
  return status == ERROR_SUCCESS;
}

// Case-insensitive, so the factory name typed in any case is treated as the factory preset.
BOOL IsFactoryName(LPCWSTR name) { return lstrcmpiW(name, FactoryName) == 0; }

PPRESET_STATE PresetsOf(PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  return state ? state->Presets : nullptr;
}

void SetButton(HWND page, LPCWSTR text, BOOL enabled) {
  SetDlgItemTextW(page, IDC_PRESET_BUTTON, text);
  EnableWindow(GetDlgItem(page, IDC_PRESET_BUTTON), enabled);
}

BOOL ButtonReads(HWND page, LPCWSTR text) {
  WCHAR current[20] = {};
  GetDlgItemTextW(page, IDC_PRESET_BUTTON, current, 20);
  return lstrcmpW(current, text) == 0;
}

void TellUser(HWND page, PUIDATA ui, LPCWSTR text) {
  WCHAR caption[64] = {};
  LoadStringW(UiStateOf(ui)->ResourceModule, STR_PRESET_CAPTION, caption, 64);
  MessageBoxW(page, text, caption, MB_ICONWARNING);
}

void SetPresetName(PUIDATA ui, LPCWSTR name) { CopyStringZeroFill(ui->UiDevMode->dmPrivate.PresetName, name, PRESET_NAME_CHARS); }

// The text of a combo entry, cut to a preset name's length.
void EntryText(HWND combo, int entry, LPWSTR name) {
  // Cleared first, so CB_ERR or a text of 256 characters or more yields an empty name.
  name[0] = 0;
  LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0);
  if (length < 0) return;
  WCHAR buffer[256] = {};
  if (length < 256) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(buffer));
  CopyStringZeroFill(name, buffer, PRESET_NAME_CHARS);
}

// Takes the name from the combo's edit text. An empty name, the unnamed mark, the factory name, or
// a new name with the list full is refused. An existing name is confirmed, deleted and saved again
// after capture writes the page's controls into the device mode. Returns 0 in every case.
int SaveCommand(HWND page, PUIDATA ui, PRESET_CAPTURE capture) {
  PPRESET_STATE presets = PresetsOf(ui);
  HWND combo = GetDlgItem(page, IDC_PRESET_COMBO);
  WCHAR name[PRESET_NAME_CHARS] = {};
  int entry = -1;
  BOOL listed = FindPresetName(combo, &entry, name);
  // Neither nothing nor the unnamed mark names a preset.
  if (!name[0] || lstrcmpiW(name, UnnamedMark) == 0) {
    TellUser(page, ui, NameNeededText);
    return 0;
  }
  if (IsFactoryName(name)) {
    ShowResMessageBox(page, UiStateOf(ui)->ResourceModule, STR_PRESET_CAPTION, STR_FACTORY_REFUSED, MB_ICONWARNING);
    // The combo still shows the factory name, so the button reads Delete but is disabled, as it is
    // for the factory entry.
    SetButton(page, DeleteText, FALSE);
    return 0;
  }
  // Only a new name adds an entry; overwriting keeps the count.
  if (!listed && SendMessageW(combo, CB_GETCOUNT, 0, 0) >= PRESET_CAPACITY) {
    TellUser(page, ui, ListFullText);
    return 0;
  }
  if (listed) {
    if (ShowResMessageBox(page, UiStateOf(ui)->ResourceModule, STR_PRESET_CAPTION, STR_OVERWRITE, MB_YESNO) != IDYES)
      return 0;
    if (!DeletePreset(ui, name)) {
      TellUser(page, ui, StoreFailedText);
      return 0;
    }
  }
  if (capture) capture(page, ui);
  if (!SavePreset(ui, name)) {
    // The old value is gone from the store: so is its entry.
    if (listed) {
      SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(entry), 0);
      presets->ChangeFlags |= PRESET_RELOAD_LIST;
    }
    TellUser(page, ui, StoreFailedText);
    return 0;
  }
  if (!listed) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  // The entry is found again by text rather than by CB_ADDSTRING's index, which also covers an
  // overwritten entry that is already listed.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name))), 0);
  SetPresetName(ui, name);
  SetButton(page, DeleteText, TRUE);
  // SavePresetComboState passes this flag on to the other pages, which then rebuild their combos.
  presets->ChangeFlags |= PRESET_RELOAD_LIST;
  return 0;
}

// Deletes the value named by the combo's text and removes the selected entry, or the found one
// when none is selected. Then it selects entry 0 and loads and names that preset. Returns
// PRESET_LOADED, which HandlePresetCommand passes on.
int DeleteCommand(HWND page, PUIDATA ui) {
  PPRESET_STATE presets = PresetsOf(ui);
  HWND combo = GetDlgItem(page, IDC_PRESET_COMBO);
  WCHAR name[PRESET_NAME_CHARS] = {};
  int entry = -1;
  FindPresetName(combo, &entry, name);
  if (!DeletePreset(ui, name)) {
    TellUser(page, ui, StoreFailedText);
    return 0;
  }
  LRESULT current = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(current >= 0 ? current : entry), 0);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EntryText(combo, 0, name);
  SetButton(page, DeleteText, !IsFactoryName(name));
  presets->ChangeFlags |= PRESET_RELOAD_LIST | PRESET_REREAD_CONTROLS;
  LoadPreset(ui, name);
  SetPresetName(ui, name);
  return PRESET_LOADED;
}

}  // namespace

// Writes only the fields a preset defines; every other field keeps what the caller put there,
// which in InitPresetList is a copy of the current device mode. Model values come from
// ModelDefaults and the rest are fixed, for example 600 dpi both ways and A4 with zero width and
// length.
void SetFactoryDefaults(DRIVER_DEVMODE* dm) {
  DEVMODEW& pub = dm->dmPublic;
  DEVMODE_PRIV& priv = dm->dmPrivate;
  pub.dmOrientation = static_cast<short>(ModelDefaults[MD_ORIENTATION]);
  pub.dmDuplex = 0;
  pub.dmCollate = static_cast<short>(ModelDefaults[MD_COLLATE]);
  pub.dmDefaultSource = static_cast<short>(ModelDefaults[MD_SOURCE]);
  pub.dmPaperSize = DMPAPER_A4;
  pub.dmPaperWidth = 0;
  pub.dmPaperLength = 0;
  pub.dmScale = 100;
  pub.dmCopies = static_cast<short>(ModelDefaults[MD_COPIES]);
  pub.dmPrintQuality = 600;
  pub.dmYResolution = 600;
  pub.dmMediaType = ModelDefaults[MD_MEDIA];
  priv.ReverseOrder = ModelDefaults[MD_REVERSE];
  priv.PagesPerSheet = 1;
  priv.PageOrder = 1;
  priv.Poster = 0;
  priv.Booklet = 0;
  priv.BackgroundKind = 0;
  priv.WatermarkPages = 1;
  priv.Watermark.WatermarkName[0] = 0;
  priv.Watermark.WatermarkText[0] = 0;
  priv.OverlayPath[0] = 0;
  priv.Economy = 0;
  priv.Invert = 0;
  priv.Density = 2;
  priv.Mirror = 0;
  priv.Rotate180 = 0;
}

BOOL SavePreset(PUIDATA ui, LPCWSTR name) { return StoreValue(ui, name, ui->UiDevMode); }

// One block holds two records: the first receives the stored value and the second is the working
// copy. A value larger than one record fails the read. The current device mode changes only after
// the checks and the merge succeed, so any failure leaves it untouched.
BOOL LoadPreset(PUIDATA ui, LPCWSTR name) {
  HANDLE printer = OpenPresetPrinter(ui);
  if (!printer) return FALSE;
  auto* stored = static_cast<DRIVER_DEVMODE*>(GlobalAlloc(GPTR, 2 * sizeof(DRIVER_DEVMODE)));
  if (!stored) {
    ClosePrinter(printer);
    return FALSE;
  }
  DRIVER_DEVMODE* work = stored + 1;
  DWORD type = 0, needed = 0;
  DWORD status = GetPrinterDataExW(printer, KeyOf(ui), name, &type, reinterpret_cast<LPBYTE>(stored), sizeof(DRIVER_DEVMODE),
                                   &needed);
  ClosePrinter(printer);
  // Only a whole record of this driver's version is taken, and only as the settings model
  // would take any device mode: merged over the working one and its paper checked.
  BOOL whole = status == ERROR_SUCCESS && HasPresetShape(type, needed) &&
               stored->dmPublic.dmSize == sizeof(DEVMODEW) && stored->dmPublic.dmDriverExtra == DRIVER_PRIVATE_SIZE &&
               stored->dmPrivate.Signature == DRIVER_SIGNATURE;
  if (whole) {
    *work = *ui->UiDevMode;
    whole = MergeDevmode(work, &stored->dmPublic);
    if (whole) {
      ValidatePaper(ui->UiPrinter, work);
      *ui->UiDevMode = *work;
    }
  }
  GlobalFree(stored);
  return whole;
}

// Fails when the printer cannot be opened or the store refuses, including when no value has that
// name.
BOOL DeletePreset(PUIDATA ui, LPCWSTR name) {
  HANDLE printer = OpenPresetPrinter(ui);
  if (!printer) return FALSE;
  DWORD status = DeletePrinterDataExW(printer, KeyOf(ui), name);
  ClosePrinter(printer);
  return status == ERROR_SUCCESS;
}

// Reads the combo's edit text, not the selected entry, and looks for an entry matching it while
// ignoring case. Returns TRUE only for a found, nonempty name, and leaves the index or -1 in
// entry.
BOOL FindPresetName(HWND combo, int* entry, LPWSTR name) {
  name[0] = 0;
  GetWindowTextW(combo, name, PRESET_NAME_CHARS);
  *entry = static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)));
  return *entry >= 0 && name[0];
}

// Loads the fixed strings, allocates the zeroed shared state, rewrites the factory preset, reads
// the stored names, and works out what the combo and button show. Returns 0 only when the UI state
// or the allocation is missing.
int InitPresetList(PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return 0;
  CopyStringZeroFill(state->PresetKey, PresetKeyName, 250);
  HMODULE rc = state->ResourceModule;
  LoadStringW(rc, STR_FACTORY_NAME, FactoryName, 80);
  LoadStringW(rc, STR_DELETE, DeleteText, 20);
  LoadStringW(rc, STR_SAVE, SaveText, 20);
  LoadStringW(rc, STR_UNNAMED, UnnamedMark, 30);

  auto* presets = static_cast<PPRESET_STATE>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(PRESET_STATE)));
  if (!presets) return 0;
  presets->Capacity = PRESET_CAPACITY;
  state->Presets = presets;

  HANDLE printer = OpenPresetPrinter(ui);
  if (printer) {
    auto* factory = static_cast<DRIVER_DEVMODE*>(GlobalAlloc(GPTR, sizeof(DRIVER_DEVMODE)));
    if (factory) {
      *factory = *ui->UiDevMode;
      SetFactoryDefaults(factory);
      // Rewrites the factory preset from the current settings plus factory defaults on every call;
      // a failed write is not reported.
      SetPrinterDataExW(printer, state->PresetKey, FactoryName, REG_BINARY, reinterpret_cast<LPBYTE>(factory),
                        sizeof(DRIVER_DEVMODE));
      GlobalFree(factory);
    }
    // The list holds the presets the store holds, whether or not the factory value could be
    // written; the factory preset comes first, so that no number of other values crowds it out.
    DWORD needed = 0, count = 0;
    EnumPrinterDataExW(printer, state->PresetKey, nullptr, 0, &needed, &count);
    auto* values = needed ? static_cast<PRINTER_ENUM_VALUESW*>(GlobalAlloc(GPTR, needed)) : nullptr;
    if (values && EnumPrinterDataExW(printer, state->PresetKey, reinterpret_cast<LPBYTE>(values), needed, &needed, &count) ==
                      ERROR_SUCCESS) {
      // Pass 0 takes only the factory name and pass 1 everything else, so with capacity C the list
      // holds the factory preset plus the first C-1 other acceptable values.
      for (int pass = 0; pass < 2; ++pass)
        for (DWORD i = 0; i < count && presets->Count < PRESET_CAPACITY; ++i) {
          const PRINTER_ENUM_VALUESW& v = values[i];
          // A name longer than the state holds would be another name once cut, and a value
          // that is no whole record cannot be loaded: both are left out.
          if (!v.pValueName || lstrlenW(v.pValueName) >= PRESET_NAME_CHARS || !HasPresetShape(v.dwType, v.cbData) ||
              IsFactoryName(v.pValueName) != (pass == 0))
            continue;
          lstrcpyW(presets->Names[presets->Count++], v.pValueName);
        }
    }
    if (values) GlobalFree(values);
    ClosePrinter(printer);
  }

  LPCWSTR current = ui->UiDevMode->dmPrivate.PresetName;
  // The combo's edit text shows the current preset name even when that name is not listed.
  CopyStringZeroFill(presets->ComboText, current, PRESET_NAME_CHARS);
  BOOL listed = FALSE;
  int before = 0;
  // Selection counts the listed names that sort lower while ignoring case: with Factory, Alpha and
  // Zed listed and current zed it is 2, the place zed takes in a list kept in that order.
  for (int i = 0; i < presets->Count; ++i) {
    if (lstrcmpiW(presets->Names[i], current) == 0) listed = TRUE;
    else if (lstrcmpiW(presets->Names[i], current) < 0) ++before;
  }
  // Shows Delete for a listed or factory name and Save otherwise; the factory preset never gets an
  // enabled button.
  lstrcpyW(presets->ButtonText, listed || IsFactoryName(current) ? DeleteText : SaveText);
  presets->ButtonEnabled = !IsFactoryName(current);
  // A name that is not listed leaves no entry chosen, so that choosing any entry loads it.
  presets->Selection = listed ? before : -1;
  return 1;
}

void FreePresetList(PUISTATE state) {
  if (!state || !state->Presets) return;
  GlobalFree(state->Presets);
  state->Presets = nullptr;
}

// Limits the edit text to one less than the name buffer, so a typed name fits with its terminator.
// The text is set after the selection because selecting an entry replaces it, and a selection of
// -1 clears it.
void FillPresetCombo(HWND page, PPRESET_STATE state) {
  if (!state) return;
  HWND combo = GetDlgItem(page, IDC_PRESET_COMBO);
  SendMessageW(combo, CB_LIMITTEXT, PRESET_NAME_CHARS - 1, 0);
  for (int i = 0; i < state->Count; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state->Names[i]));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(state->Selection), 0);
  SetWindowTextW(combo, state->ComboText);
  SetButton(page, state->ButtonText, state->ButtonEnabled);
  state->ChangeFlags = 0;
  InvalidateRect(page, nullptr, FALSE);
}

void ReloadPresetCombo(HWND page, PPRESET_STATE state) {
  SendDlgItemMessageW(page, IDC_PRESET_COMBO, CB_RESETCONTENT, 0, 0);
  FillPresetCombo(page, state);
}

// Copies the combo and button as they stand into the shared state, capping the entry count at the
// capacity. Pending change flags are passed to every page except this one, and ChangeFlags itself
// stays set.
void SavePresetComboState(HWND page, PUIDATA ui, int pageIndex) {
  PPRESET_STATE state = PresetsOf(ui);
  if (!state) return;
  HWND combo = GetDlgItem(page, IDC_PRESET_COMBO);
  int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  state->Count = count < 0 ? 0 : count > PRESET_CAPACITY ? PRESET_CAPACITY : count;
  for (int i = 0; i < state->Count; ++i) EntryText(combo, i, state->Names[i]);
  state->Selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  GetWindowTextW(combo, state->ComboText, PRESET_NAME_CHARS);
  GetDlgItemTextW(page, IDC_PRESET_BUTTON, state->ButtonText, 16);
  state->ButtonEnabled = IsWindowEnabled(GetDlgItem(page, IDC_PRESET_BUTTON));
  if (state->ChangeFlags)
    for (int i = 0; i < PAGE_COUNT; ++i)
      if (i != pageIndex) state->PageFlags[i] |= state->ChangeFlags;
}

// Applies the flags other pages left for this one: a list reload, then a reread of the page's
// controls through refresh with firstTime FALSE. The selection, text and button are then reapplied
// from the state, and this page's flags are cleared.
void RefreshPresetControls(HWND page, PUIDATA ui, int pageIndex, PAGE_REFRESH refresh) {
  PPRESET_STATE state = PresetsOf(ui);
  if (!state || pageIndex < 0 || pageIndex >= PAGE_COUNT) return;
  int flags = state->PageFlags[pageIndex];
  if (flags & PRESET_RELOAD_LIST) ReloadPresetCombo(page, state);
  if ((flags & PRESET_REREAD_CONTROLS) && refresh) refresh(page, ui, FALSE);
  // Another page may have marked the settings unnamed since this combo last chose an entry.
  SendDlgItemMessageW(page, IDC_PRESET_COMBO, CB_SETCURSEL, static_cast<WPARAM>(state->Selection), 0);
  // Set after the selection, since selecting an entry replaces the edit text.
  SetDlgItemTextW(page, IDC_PRESET_COMBO, state->ComboText);
  SetButton(page, state->ButtonText, state->ButtonEnabled);
  state->PageFlags[pageIndex] = 0;
}

void MarkPresetModified(HWND page, PUIDATA ui) {
  // The settings are no listed preset's any more: no entry stays chosen, so choosing the one
  // they came from loads it again.
  SendDlgItemMessageW(page, IDC_PRESET_COMBO, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetDlgItemTextW(page, IDC_PRESET_COMBO, UnnamedMark);
  SetPresetName(ui, UnnamedMark);
  SetButton(page, SaveText, TRUE);
}

// Handles the preset button and combo for any page: the button acts by its label, a selection
// loads that preset, and typing turns the button into Save. Returns PRESET_LOADED after a
// selection or a delete has loaded a preset by name, whatever LoadPreset returned, and 0
// otherwise.
int HandlePresetCommand(HWND page, int id, WPARAM wParam, LPARAM, PUIDATA ui, PRESET_CAPTURE capture) {
  PPRESET_STATE presets = PresetsOf(ui);
  if (!presets) return 0;
  if (id == IDC_PRESET_BUTTON) {
    if (ButtonReads(page, SaveText)) return SaveCommand(page, ui, capture);
    if (ButtonReads(page, DeleteText)) return DeleteCommand(page, ui);
    return 0;
  }
  if (id != IDC_PRESET_COMBO) return 0;
  switch (HIWORD(wParam)) {
    case CBN_SELCHANGE: {
      HWND combo = GetDlgItem(page, IDC_PRESET_COMBO);
      LRESULT entry = SendMessageW(combo, CB_GETCURSEL, 0, 0);
      if (entry < 0) return 0;
      WCHAR name[PRESET_NAME_CHARS] = {};
      EntryText(combo, static_cast<int>(entry), name);
      presets->ChangeFlags |= PRESET_REREAD_CONTROLS;
      WCHAR trace[64] = u"当前选择的设置:";
      lstrcatW(trace, name);
      OutputDebugStringW(trace);
      SetButton(page, DeleteText, !IsFactoryName(name));
      // The result is not checked, so the name is recorded even when the stored value could not be
      // loaded.
      LoadPreset(ui, name);
      SetPresetName(ui, name);
      return PRESET_LOADED;
    }
    case CBN_EDITUPDATE: {
      HWND button = GetDlgItem(page, IDC_PRESET_BUTTON);
      // Typing enables the button even when it was disabled for the factory name and turns Delete
      // into Save, so the typed text can be offered as a new name.
      if (!IsWindowEnabled(button)) EnableWindow(button, TRUE);
      if (ButtonReads(page, DeleteText)) SetDlgItemTextW(page, IDC_PRESET_BUTTON, SaveText);
      return 0;
    }
    default:
      return 0;
  }
}
