// The watermark list's items and the overlay list's entries, as the Background page and the
// list file keep them, and the operations on both lists.
#pragma once

#include <win/windows.h>

#include "devmode.h"
#include "ui_data.h"

#define WATERMARK_SLOTS 20
#define OVERLAY_SLOTS 20
#define WATERMARK_CHARS 32
#define OVERLAY_TITLE_CHARS 80

#define WATERMARK_SIZE_MIN 12
#define WATERMARK_SIZE_MAX 288
#define WATERMARK_ANGLE_MAX 360
#define WATERMARK_OFFSET_LIMIT 10

// PositionKind: how the preview turns the text.
#define WATERMARK_HORIZONTAL 0
#define WATERMARK_VERTICAL 1
#define WATERMARK_DIAGONAL 2
#define WATERMARK_AT_ANGLE 3

typedef struct _WATERMARK {
  WORD Used;
  WCHAR Name[WATERMARK_CHARS];
  WCHAR Text[WATERMARK_CHARS];
  WORD Spare1;
  WORD GreyPercent;
  WCHAR FaceName[WATERMARK_CHARS];
  WORD PointSize;
  WORD Style;
  WORD Spare2;
  INT X;
  INT Y;
  WORD PositionKind;
  WORD Angle;
  INT Next;
} WATERMARK, *PWATERMARK;

typedef struct _OVERLAY_ENTRY {
  WCHAR FullPath[MAX_PATH];
  WCHAR Title[OVERLAY_TITLE_CHARS];
  INT Used;
} OVERLAY_ENTRY, *POVERLAY_ENTRY;

// The watermark list, shared by every sheet the process opens: slot 0 is the item for no
// watermark and heads the chain of Next links.
extern WATERMARK WatermarkList[WATERMARK_SLOTS];
extern WORD WatermarkCount;
extern WORD LastWatermark;

// TRUE for a name that is empty or blanks only, or the name of item 0 (no watermark).
BOOL NamesNoWatermark(LPCWSTR name, LPCWSTR noneName);
// Whether a name holds a line break, which a line of the list file cannot store.
BOOL HoldsLineBreak(LPCWSTR name);

// The list file's full path; FALSE when the driver folder is unknown.
BOOL GetWatermarkListPath(LPWSTR path);

void LoadWatermarkList(LPCWSTR noneName);
void SaveWatermarkList(void);
void AddWatermarkItem(HWND page, const WATERMARK* source);
void RemoveWatermarkItem(HWND page, PWATERMARK edited);

// The "Watermark" value of an item, and an item's fields read from one (range rules applied).
void FormatWatermarkFields(const WATERMARK* item, LPWSTR value, int chars);
void ParseWatermarkFields(LPCWSTR value, PWATERMARK item);

void LoadOverlayList(HWND page, PUIDATA ui);
void SaveOverlayList(const OVERLAY_ENTRY* list);
void AddOverlayItem(HWND page, LPCWSTR fullPath, LPCWSTR title, POVERLAY_ENTRY list);
void RemoveOverlayItem(HWND page, POVERLAY_ENTRY list);

// The list box entry or combo box entry whose item data is the slot; -1 when none.
int FindEntryOfSlot(HWND list, BOOL combo, int slot);
// The slot (item data) of the selected entry; -1 without a selection.
int SelectedSlot(HWND list, BOOL combo);
// A profile value written so that the reader gives back exactly the text: quoted when its
// ends hold blanks or a matching pair of quotes would be stripped. FALSE when the write failed.
BOOL WriteProfileText(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file);
// Selects the overlay whose path the device mode names, "(none)" when none has it.
void SelectOverlayOfPath(HWND page, PUIDATA ui);
