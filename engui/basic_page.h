// The Basic page's routines that other code reaches.
#pragma once

#include "rv442ui.h"

// Fills the page from the device mode; also the page's refresh routine (first time 0).
void InitBasicPage(HWND page, PUIDATA ui, BOOL firstTime);
// The mask and picture of the collate choice (rv442rc's bitmaps).
void CollatePictureIds(const DRIVER_DEVMODE* dm, UINT* mask, UINT* picture);
void DrawCollatePicture(PUIDATA ui, const DRAWITEMSTRUCT* item);
