// The Layout page's routines that other code and the tests reach.
#pragma once

#include "rv442ui.h"

// Shows the device mode in the controls; with `fill` also fills the lists, sets the limits
// and ranges and fills the presets controls. Also the page's refresh routine (fill 0).
void InitLayoutPage(HWND page, PUIDATA ui, BOOL fill);
// The enabling rules, from the pages selection and the booklet box.
void EnableLayoutControls(HWND page, DRIVER_DEVMODE* dm);
// The selected entry's value into the device mode; 1 when it changed.
int UpdatePagesFromCombo(HWND page, DRIVER_DEVMODE* dm);
int UpdateOrderFromCombo(HWND page, DRIVER_DEVMODE* dm);
int UpdateBorderFromCombo(HWND page, DRIVER_DEVMODE* dm);
// dmScale from the scale edit, within 25..400.
void ReadScaleEdit(HWND page, DRIVER_DEVMODE* dm);
// Stores what only the controls hold before a preset is saved.
void CaptureLayoutSettings(HWND page, PUIDATA ui);
// 1 after telling the user of the first conflict of the layout settings, else 0.
int CheckLayoutConflicts(HWND page, PUIDATA ui);
// The scale scroll bar moved (SB_* code, the tracked position).
void OnScaleScroll(HWND page, UINT code, int position);
INT_PTR LayoutPageOnNotify(HWND page, const NMHDR* hdr);
