// The Background page (dialog 513) and the watermark editor (dialog 505): their routines
// that other code and the tests reach.
#pragma once

#include "rv442ui.h"

INT_PTR CALLBACK BackgroundPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR BackgroundPageOnNotify(HWND page, const NMHDR* hdr);
void RefreshBackgroundPage(HWND page, PUIDATA ui);
void EnableBackgroundControls(HWND page);
void CaptureBackgroundSettings(HWND page, PUIDATA ui);
void StoreSelectedWatermark(HWND page, PDEVMODE_WATERMARK block);
int FindWatermarkItem(const DEVMODE_WATERMARK* block);
void EnableWatermarkButtons(HWND page, BOOL enable);
void BrowseOverlayFile(HWND page, POVERLAY_ENTRY list);
void DrawLogoButton(PUIDATA ui, const DRAWITEMSTRUCT* item);

INT_PTR CALLBACK WatermarkDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckWatermarkText(PUIDATA ui, HWND window, const WATERMARK* item);
int CALLBACK CountTrueTypeFontsProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType, LPARAM lParam);
int CALLBACK CollectTrueTypeFontsProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType, LPARAM lParam);
int CALLBACK GetPreviewCharsetProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType, LPARAM lParam);

// The preview: the text of an item in a rectangle, its font, and the paper's shape.
void DrawWatermarkPreview(HDC dc, const RECT* rect, const WATERMARK* item);
HFONT CreateWatermarkFont(HDC dc, LPCWSTR face, int height, WORD style, int escapement);
void FitPaperPreviewRect(PUIDATA ui, RECT* rect);
// The escapement the preview turns an item's text by, in a w x h rectangle.
int PreviewEscapement(const WATERMARK* item, int w, int h);
// Buttons 175 and 189: the paper, then the edited watermark on it.
void DrawWatermarkPreviewItem(PUIDATA ui, const DRAWITEMSTRUCT* item);
