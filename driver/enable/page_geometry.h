// Pixel geometry of a page and the renderer's look-ups in the printer's tables. Every look-up
// falls back to a fixed row, so an unknown id never fails a job.
#pragma once

#include <win/windows.h>

#include "devmode.h"
#include "tables.h"

#define PAPER_ENVELOPE 91   // the one table paper with a 10 mm margin on every side
#define PAPER_CODE_CUSTOM 255

// Laid out as a PaperTable row: a geometry starts as a copy of the row. Written whole into
// the spool file's page headers, so the layout is fixed.
typedef struct _PAGE_GEOMETRY {
  WORD PaperId;
  WORD Pad;
  DWORD PaperStringId;
  DWORD outXPhys;  // printable area at 100 %, in pixels
  DWORD outYPhys;
  DWORD xPhys;     // printable area at the job scale
  DWORD yPhys;
  LONG OffsetX;
  LONG OffsetY;
  DWORD PaperWidthPx;  // paper at the job scale
  DWORD PaperHeightPx;
  DWORD PaperWidth;  // 0.01 mm
  DWORD PaperHeight;
  WORD PaperCode;
  WORD PaperEnabled;
} PAGE_GEOMETRY, *PPAGE_GEOMETRY;

static_assert(sizeof(PAGE_GEOMETRY) == 52 && sizeof(PAGE_GEOMETRY) == sizeof(PAPER_ROW));
static_assert(offsetof(PAGE_GEOMETRY, PaperStringId) == 4 && offsetof(PAGE_GEOMETRY, outXPhys) == 8);
static_assert(offsetof(PAGE_GEOMETRY, xPhys) == 16 && offsetof(PAGE_GEOMETRY, OffsetX) == 24);
static_assert(offsetof(PAGE_GEOMETRY, PaperWidthPx) == 32 && offsetof(PAGE_GEOMETRY, PaperWidth) == 40);
static_assert(offsetof(PAGE_GEOMETRY, PaperCode) == 48 && offsetof(PAGE_GEOMETRY, PaperEnabled) == 50);
static_assert(offsetof(PAGE_GEOMETRY, PaperWidth) == offsetof(PAPER_ROW, PaperWidth));
static_assert(offsetof(PAGE_GEOMETRY, PaperCode) == offsetof(PAPER_ROW, PaperCode));

#define RESOLUTION_300 1
#define RESOLUTION_360 2
#define RESOLUTION_600 3
#define RESOLUTION_1200 4

const PAPER_ROW* FindPaperRow(WORD paperId);
const BIN_ROW* FindBinRow(WORD sourceId);
const MEDIA_ROW* FindMediaRow(WORD mediaId);
DWORD ResolutionIdFromDevmode(const DEVMODEW* dm);
const RESOLUTION_ROW* FindResolutionRow(DWORD resolutionId);

// Fed long edge first: the raster is turned by 90 degrees against the portrait page.
// Width and length in 0.1 mm.
BOOL IsLongEdgeFeed(WORD paperId, LONG width, LONG length);

// User sizes and the driver's custom forms (sent with their own size record).
BOOL IsUserPaperSize(WORD paperId);

void ComputePageGeometry(const DEVMODEW* dm, DWORD resolutionId, LONG scale, PAGE_GEOMETRY* out);

// Pixel size of the custom-size record: sizes just above the largest sheets the printer
// takes are sent as those sheets.
void CustomPaperSizeInPixels(DWORD resolutionId, const PAGE_GEOMETRY* geometry, LONG* width, LONG* height);
