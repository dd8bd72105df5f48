// The rectangles of a complex clip, enumerated once and kept in the PDEV for as long as GDI
// passes the same clip id.
#pragma once

#include <win/winddi.h>
#include <win/windows.h>

typedef struct _CLIP_RECT_LIST {
  ULONG ClipId;  // the CLIPOBJ's iUniq
  ULONG Count;
  RECTL Rects[1];
} CLIP_RECT_LIST;

// A GMEM_FIXED block (GlobalFree releases it), or none without memory.
CLIP_RECT_LIST* BuildClipRectList(CLIPOBJ* pco);
void FreeClipRectList(CLIP_RECT_LIST* list);
