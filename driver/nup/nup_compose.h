// N-up and booklet sheets: each page of a sheet fills a slot, its rows wait in a temporary
// file until the sheet can be composed, and the sheet is then assembled strip by strip, with
// its border lines, and sent as bands. A 2-up sheet whose pages follow each other along the
// raster goes straight into the strip.
#pragma once

#include "stream/job_stream.h"
#include "enable/pdev.h"

#define NUP_STRIP_ROWS_BYTES 524288u  // rows of one strip
#define NUP_STRIP_BYTES 532288u       // the strip buffer, with room for the 1200-dpi page end
#define NUP_EMPTY (-1)                // a position of the sheet without a page

// Border flags.
#define NUP_BORDER_FIRST 0x10u   // first page of a stacked pair
#define NUP_BORDER_SECOND 0x20u  // second page of a stacked pair
#define NUP_BORDER_TOP 0x100u
#define NUP_BORDER_BOTTOM 0x200u

// BorderStyle
#define NUP_BORDER_NONE 0
#define NUP_BORDER_SOLID 1
#define NUP_BORDER_DASHED 2

// Page start in N-up or booklet mode: the page takes its slot; *beginOutput says whether it
// begins the sheet's output page. 0 when the N-up file cannot be made (the sheet then prints
// blank where its pages would be).
DWORD BeginNupPage(PDEV* pdev, DWORD* beginOutput);
// A band (or turned chunk) of the page. 0 when the strip buffer or the file fails.
DWORD StoreNupBand(PDEV* pdev, const BAND_DESC* desc);
// After a page's last band: composes what the sheet has so far; *endOutput says whether the
// sheet is done. 1.
DWORD EndNupPage(PDEV* pdev, DWORD* endOutput);
// Frees the strip buffer, closes and deletes the N-up file.
void CloseNupTempFile(PDEV* pdev);

// Sheets.
void ComposeNupSheet(PDEV* pdev, DWORD n, const int* slots, BOOL last, const int* previous);
void ComposeNupPair(PDEV* pdev, int a, int b, BOOL last);
void ComposeNupGrid(PDEV* pdev);
void ComposeSlotsInSequence(PDEV* pdev, int first, int second);
void ComposeBookletSheet(PDEV* pdev);

// Strip rows.
void BufferStripRows(PDEV* pdev, const BYTE* rows, DWORD width, DWORD rowBytes, DWORD lines);
void SendStrip(PDEV* pdev, LPBYTE strip, DWORD lines);
void FlushStrip(PDEV* pdev);
void SendBlankStrips(PDEV* pdev);
// Rows from..from+lines of a slot into target rows targetRowBytes apart, the slot's pixels
// starting at pixel x; pixels outside stay as they are. Stops at a short read, and is FALSE
// when any row the slot holds did not arrive.
BOOL ReadSlotRowsShifted(HFILE file, LPBYTE target, DWORD targetRowBytes, const NUP_SLOT* slot, DWORD from, DWORD lines,
                         DWORD x);

// Border lines. rowBits bounds every line to the row it is drawn in.
void DrawSlotBorder(PDEV* pdev, LPBYTE rows, DWORD pageBytes, DWORD lines, DWORD rowBytes, DWORD flags);
void DrawRowBorders(PDEV* pdev, LPBYTE rows, DWORD lines, DWORD rowBytes, DWORD n, DWORD slotWidth, DWORD flags,
                    const int* slots, const int* previous);
void DrawVerticalBorder(LPBYTE rows, DWORD x, DWORD lines, DWORD rowBytes, DWORD phase, DWORD style);
void DrawHorizontalBorder(LPBYTE row, DWORD rowBits, DWORD x, DWORD length, DWORD style);
// The dash pattern of the job's resolution, chosen at each sheet's first page.
void SelectDashPattern(DWORD resolutionId);

// Layout.
DWORD NupPageOrder(const PDEV* pdev);  // 1-4
// The slot shown at each raster position of the sheet, row by row.
const int* GetNupPlacement(const PDEV* pdev);
// 1-4 by the page's orientation and whether the raster is upright.
DWORD GetBookletLayout(const PDEV* pdev);
BOOL BookletTurnsSlot(DWORD layout, DWORD slot);
BOOL NupNeedsReorder(const PDEV* pdev, DWORD page);
DWORD NupSheetCapacity(const PDEV* pdev);
