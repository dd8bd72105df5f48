// The watermark list's items and the overlay list's entries, as the Background page and the
// list file keep them.
#pragma once

#include <win/windows.h>

#define WATERMARK_SLOTS 20
#define OVERLAY_SLOTS 20

typedef struct _WATERMARK {
  WORD Used;
  WCHAR Name[32];
  WCHAR Text[32];
  WORD Spare1;
  WORD GreyPercent;
  WCHAR FaceName[32];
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
  WCHAR Title[80];
  INT Used;
} OVERLAY_ENTRY, *POVERLAY_ENTRY;
