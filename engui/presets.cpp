// Presets: the store under the printer's data and the state the pages share.
#include "presets.h"

#include <cstring>

#include "rv442ui.h"

int InitPresetList(PUIDATA ui) {
  PUISTATE state = UiStateOf(ui);
  if (!state) return 0;
  auto* presets = static_cast<PPRESET_STATE>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(PRESET_STATE)));
  if (!presets) return 0;
  presets->Capacity = PRESET_CAPACITY;
  state->Presets = presets;
  return 1;
}

void FreePresetList(PUISTATE state) {
  if (!state || !state->Presets) return;
  GlobalFree(state->Presets);
  state->Presets = nullptr;
}

int HandlePresetCommand(HWND, int, WPARAM, LPARAM, PUIDATA, PRESET_CAPTURE) { return 0; }
void MarkPresetModified(HWND, PUIDATA) {}
void FillPresetCombo(HWND, PPRESET_STATE) {}
void ReloadPresetCombo(HWND, PPRESET_STATE) {}
void SavePresetComboState(HWND, PUIDATA, int) {}
void RefreshPresetControls(HWND page, PUIDATA ui, int, PAGE_REFRESH) { (void)page, (void)ui; }
BOOL SavePreset(PUIDATA, LPCWSTR) { return FALSE; }
BOOL LoadPreset(PUIDATA, LPCWSTR) { return FALSE; }
BOOL DeletePreset(PUIDATA, LPCWSTR) { return FALSE; }
BOOL FindPresetName(HWND, int*, LPWSTR) { return FALSE; }
void SetFactoryDefaults(DRIVER_DEVMODE*) {}
