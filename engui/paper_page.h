// The Paper page (dialog 512), its custom-form list and the custom paper dialog (dialog 503).
#pragma once

#include "paper_list.h"
#include "rv442ui.h"

// Entry of the size list where the custom sizes begin.
#define FIRST_CUSTOM_ENTRY UI_PAPER_COUNT

// The custom sizes the dialog takes, in 0.1 mm.
#define CUSTOM_WIDTH_MIN 1000
#define CUSTOM_WIDTH_MAX 2970
#define CUSTOM_LENGTH_MIN 1480
#define CUSTOM_LENGTH_MAX 4200

// Next of a slot that is free, or listed in the open custom paper dialog.
#define SLOT_LAST -1
#define SLOT_FREE -2
#define SLOT_IN_DIALOG -3

// Enough for " 2970.0 x 4200.0 mm" and any width and length a form can hold.
#define SIZE_TEXT_CHARS 48

// The picture of a paper source, or 0 when the source has none.
#define SOURCE_PICTURE_MANUAL 707
#define SOURCE_PICTURE_MAIN 709
#define SOURCE_PICTURE_AUTO 714

INT_PTR CALLBACK PaperPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PaperPageOnNotify(HWND page, const NMHDR* hdr);
void InitPaperPage(PUIDATA ui, HWND page, BOOL firstTime);
void RefreshPaperPage(HWND page, PUIDATA ui);
int UpdatePaperSizeFromCombo(HWND page, PUIDATA ui);
int UpdateSourceFromCombo(HWND page, DEVMODEW* dm);
int UpdateMediaFromCombo(HWND page, DEVMODEW* dm);

// The size list's custom entries and the slots behind them.
void CopyCustomFormToDevmode(const CUSTOMFORM* form, DEVMODEW* dm);
void FormatPaperSizeText(LPWSTR buffer, DWORD width, DWORD length);
void SelectPaperSizeItem(HWND page, PCUSTOMFORM_LIST list, int entry);
void LoadCustomForms(HWND page, PUIDATA ui, int* entry);
void ClearCustomSizeItems(HWND page);
void AddCustomSizeItems(HWND page, PCUSTOMFORM_LIST list, SHORT paperId, int* entry);
// The slot an entry of a list carries as item data, or -1 when it is no slot in use.
int EntrySlot(HWND combo, PCUSTOMFORM_LIST list, int entry);

UINT SourcePictureId(short source);
void DrawSourcePicture(PUIDATA ui, const DRAWITEMSTRUCT* item);

INT_PTR CALLBACK CustomPaperDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void InitCustomPaperDlg(HWND dialog, PUIDATA ui);
void HandleSizeEdit(HWND dialog, WORD notification, int control, int minimum, int maximum);
void SaveCustomPaper(HWND dialog, PUIDATA ui, PCUSTOMFORM record);
void DeleteCustomPaper(HWND dialog, PUIDATA ui, PCUSTOMFORM record, int entry);
void RelinkCustomForms(HWND dialog, PCUSTOMFORM_LIST list);
void ResetCustomPaperFields(HWND dialog, PUIDATA ui);
