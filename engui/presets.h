// Presets: named copies of the whole device mode in the printer's data, and the presets
// controls (combo 521, button 262) every page carries.
#pragma once

#include "ui_state.h"

#define PRESET_CAPACITY 50
#define PRESET_NAME_CHARS 32

// Page flags and change flags.
#define PRESET_REREAD_CONTROLS 0x1
#define PRESET_RELOAD_LIST 0x2

// HandlePresetCommand's answer when it loaded a preset into the device mode.
#define PRESET_LOADED 3

struct _PRESET_STATE {
  INT PageFlags[PAGE_COUNT];
  INT Selection;
  INT Count;
  INT Capacity;
  INT ChangeFlags;
  WCHAR ComboText[PRESET_NAME_CHARS];
  WCHAR ButtonText[16];
  INT ButtonEnabled;
  WCHAR Names[PRESET_CAPACITY][PRESET_NAME_CHARS];
};

// A page's routine that re-reads its controls from the device mode (first time 0).
typedef void (*PAGE_REFRESH)(HWND page, PUIDATA ui, BOOL firstTime);
// A page's routine that stores values held only in its controls before a save.
typedef void (*PRESET_CAPTURE)(HWND page, PUIDATA ui);

int InitPresetList(PUIDATA ui);
void FreePresetList(PUISTATE state);
int HandlePresetCommand(HWND page, int id, WPARAM wParam, LPARAM lParam, PUIDATA ui, PRESET_CAPTURE capture);
void MarkPresetModified(HWND page, PUIDATA ui);
void FillPresetCombo(HWND page, PPRESET_STATE state);
void ReloadPresetCombo(HWND page, PPRESET_STATE state);
void SavePresetComboState(HWND page, PUIDATA ui, int pageIndex);
void RefreshPresetControls(HWND page, PUIDATA ui, int pageIndex, PAGE_REFRESH refresh);
BOOL SavePreset(PUIDATA ui, LPCWSTR name);
BOOL LoadPreset(PUIDATA ui, LPCWSTR name);
BOOL DeletePreset(PUIDATA ui, LPCWSTR name);
BOOL FindPresetName(HWND combo, int* entry, LPWSTR name);
void SetFactoryDefaults(DRIVER_DEVMODE* dm);
