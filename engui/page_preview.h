// The page preview the Basic, Paper and Layout pages draw into button 1029, with the maker's
// logo in button 1030.
#pragma once

#include <win/windows.h>

#include "devmode.h"

#define LOGO_BITMAP 1056

typedef struct _PREVIEW_LAYOUT {
  UINT PictureId;
  int PictureWidth;   // the picture's own size
  int PictureHeight;
  int TargetX, TargetY, TargetWidth, TargetHeight;  // T, in the client area of button 1029
  DWORD Rop;          // R
} PREVIEW_LAYOUT;

// The paper's width and length in 0.1 mm.
void GetDevmodePaperSize(const DEVMODEW* dm, int* width, int* length);
// Where and how the preview draws for this device mode.
void GetPreviewLayout(const DRIVER_DEVMODE* dm, PREVIEW_LAYOUT* layout);
// Draws the preview and the logo into the page's buttons; TRUE.
BOOL DrawPagePreview(HWND page);
