// UISTATE: rv442ui's state for one opening of the sheets, hung on UIDATA from UI_PropSheets
// to the release of the last page.
#pragma once

#include <win/windows.h>

#include "forms.h"
#include "ui_data.h"
#include "watermark.h"

#define CUSTOMFORM_SLOTS 20

typedef struct _CUSTOMFORM_SLOT {
  CUSTOMFORM Form;
  INT Next;  // next listed slot, -1 for the last, -2 free, -3 listed in the open custom paper dialog
} CUSTOMFORM_SLOT, *PCUSTOMFORM_SLOT;

typedef struct _CUSTOMFORM_LIST {
  INT Capacity;
  INT Head;
  INT Selected;
  PCUSTOMFORM_SLOT Slots;
} CUSTOMFORM_LIST, *PCUSTOMFORM_LIST;

typedef struct _PRESET_STATE PRESET_STATE, *PPRESET_STATE;

typedef struct _UISTATE {
  HMODULE ResourceModule;
  HMODULE OwnModule;
  WATERMARK EditedWatermark;
  INT WatermarkIsNew;
  CUSTOMFORM_LIST CustomForms;
  INT Initialising;
  PPRESET_STATE Presets;
  OVERLAY_ENTRY OverlayList[OVERLAY_SLOTS];
  WCHAR PresetKey[250];
  WCHAR NoWatermarkName[10];
  WCHAR UnnamedPaperName[10];
} UISTATE, *PUISTATE;

// Page indexes of the document sheet.
#define PAGE_BASIC 0
#define PAGE_PAPER 1
#define PAGE_LAYOUT 2
#define PAGE_BACKGROUND 3
#define PAGE_COUNT 4

inline PUISTATE UiStateOf(PUIDATA ui) { return ui ? static_cast<PUISTATE>(ui->UiState) : nullptr; }
