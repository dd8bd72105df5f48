// The per-job device record GDI holds as dhpdev, and the helpers every stage of the renderer
// shares. One PDEV per DrvEnablePDEV; the groups below belong to the stages that use them.
#pragma once

#include <win/windows.h>
#include <win/winddi.h>

#include "devmode.h"
#include "enable/page_geometry.h"

#define PDEV_HEAD_MAGIC 0x73745044u  // "stPD" as a 32-bit value
#define PDEV_TAIL_MAGIC 0x656e5044u

// PageMode
#define PAGEMODE_1BPP 0x01010000u
#define PAGEMODE_PORTRAIT 0x1u
#define PAGEMODE_LANDSCAPE 0x2u
#define PAGEMODE_ORIENTATION_MASK 0xFu
#define PAGEMODE_HORZ_BANDS 0x10u
#define PAGEMODE_VERT_BANDS 0x20u

// JobFlags
#define JOB_HEADER_SENT 0x100u
#define JOB_PAGE_OPEN 0x200u
#define JOB_NUP_STREAMING 0x1000u
#define JOB_BAND_GEOMETRY 0x2000u
#define JOB_NUP_STRIP_SET 0x4000u
#define JOB_TURN_180 0x100000u
#define JOB_ENLARGED 0x400000u
#define JOB_REDUCED 0x800000u
#define JOB_DOC_STARTED 0x1000000u
#define JOB_TEXT_WATERMARK 0x2000000u
#define JOB_LARGE_BUDGET 0x4000000u
#define JOB_APP_BRUSHES 0x8000000u
#define JOB_ABORTED 0x80000000u

#define STRIPE_BUDGET 0x80000u        // one JBIG stripe: 512 KiB
#define LARGE_BAND_BUDGET 0x3C00000u  // 60 MiB
#define ROTATE_BUFFER_BYTES 532288u
#define BAND_SLACK_1200 8000u
#define NUP_SLOTS 9

typedef struct _NUP_SLOT {
  DWORD Width;
  DWORD RowBytes;
  DWORD Lines;
  DWORD FileOffset;
} NUP_SLOT;

struct _PAGE_INDEX_BLOCK;
struct _CLIP_RECT_LIST;

typedef struct _PDEV {
  // Identity and engine objects.
  DWORD HeadMagic;
  DWORD RecordSize;
  DWORD PageMode;
  DWORD JobFlags;
  HDEV Hdev;
  HBITMAP BandBitmap;
  HSURF DeviceSurface;
  SURFOBJ* BandSurfObj;
  HPALETTE Palette;
  SURFOBJ* CurrentSurfObj;
  HANDLE Printer;

  // Page geometry.
  PAGE_GEOMETRY PageGeometry;
  WORD SourceCode;
  WORD MediaCode;
  DWORD ResolutionId;

  // Job settings.
  DWORD Copies;
  DWORD Collate;
  DWORD ReverseOrder;
  DWORD PageCount;
  DWORD PageNumber;

  // Band geometry and buffers.
  DWORD BandBytes;
  DWORD bandH;
  DWORD bandW;
  DWORD CurBandW;
  DWORD CurBandH;
  DWORD stripeBytes;
  LPBYTE BandBuffer;
  LONG BandOriginX;
  LONG BandOriginY;
  DWORD BandCount;
  DWORD BandIndex;
  DWORD LastBandSize;
  LONG TileOriginX;
  LONG TileOriginY;
  DWORD DitherCellX;
  DWORD DitherCellY;
  LPBYTE RotateBuffer;

  // Job stream.
  HGLOBAL JobBuffer;
  DWORD SpoolLinesBefore;
  DWORD PageStripeIndex;
  DWORD LinesPerStripe;
  DWORD Compression;
  DWORD Duplex;
  DWORD OptionReserved;

  // N-up, booklet and poster.
  DWORD Booklet;
  DWORD PagesPerSheet;
  DWORD BorderStyle;
  DWORD PageOrder;
  HFILE NupFile;
  CHAR NupFileName[MAX_PATH];
  NUP_SLOT NupSlots[NUP_SLOTS];
  DWORD NupRowBytes;
  DWORD NupStripLines;
  HGLOBAL NupStripBuffer;
  DWORD NupLinesLeft;
  DWORD NupLinesDone;

  DRIVER_DEVMODE DevMode;
  DWORD noBanding;

  // Spooled pages.
  DWORD SpoolPages;
  CHAR SpoolFileName[MAX_PATH];
  HANDLE SpoolFile;
  struct _PAGE_INDEX_BLOCK* PageIndex;
  DWORD SpoolBandWidth;
  DWORD SpoolLines;
  // The first error that lost part of the job's output (a full disk, no temporary folder, the
  // job deleted from the queue); 0 while the job is whole.
  DWORD OutputError;

  // Watermark and overlay.
  HDC AppDC;
  DEVMODE_WATERMARK Watermark;
  DWORD WatermarkPages;
  HGLOBAL OverlayBitmap;
  WCHAR OverlayPath[MAX_PATH];
  DWORD OverlayPages;
  DWORD OverlayScale;

  DWORD PosterTiles;
  HBITMAP WatermarkBitmap;
  SURFOBJ* WatermarkSurfObj;
  DWORD DrawingWatermark;
  DWORD Invert;
  DWORD Economy;
  DWORD HorzRes;
  DWORD VertRes;
  DWORD LogPixelsY;
  DWORD Density;
  struct _CLIP_RECT_LIST* ClipCache;  // one GMEM_FIXED block
  WORD PageSum;
  DWORD PageLines;
  DWORD PageLineTarget;
  DWORD TailMagic;
  DWORD Mirror;
  DWORD Rotate180;
} PDEV, *PPDEV;

// Process-wide state of the library (no lock: one rendering job per process).
extern HINSTANCE g_hModule;
extern BOOL g_bWindows2000;

// Building a PDEV and the device description handed to GDI.
BOOL InitPDEV(PDEV* pdev, const DEVMODEW* devmode, LPCWSTR deviceName);
// The scale the job's page is laid out at: the device mode's for a single page only (a poster
// at twice the size, a sheet of several pages at full size).
LONG JobScale(const PDEV* pdev);
// The geometry of the job's page (scaled, one N-up slot) before the bands are laid out.
void SetPageGeometry(PDEV* pdev);
void FillGDIInfo(PDEV* pdev, ULONG size, GDIINFO* out, const DEVMODEW* devmode);
BOOL FillDevInfo(PDEV* pdev, ULONG size, DEVINFO* out);
BOOL ComputeBandSize(PDEV* pdev, DWORD budget);
// What the PDEV still owns, released when it goes (surfaces excepted); the job's part of it,
// released when the job ends without DrvEndDoc's clean-up.
void ReleasePDEVResources(PDEV* pdev);
void ReleaseJobResources(PDEV* pdev);
void ReleaseSurfaces(PDEV* pdev);

// The gates of the entry points. PDEVOf: the PDEV behind a surface, whatever its job's state;
// ValidatePDEV: only while its job goes on.
PDEV* PDEVOf(SURFOBJ* pso);
PDEV* ValidatePDEV(SURFOBJ* pso);
BOOL IsValidPDEV(const PDEV* pdev);

// Brush origins in band coordinates.
void AdjustBrushOrigin(const PDEV* pdev, POINTL* out, const POINTL* origin);
void AdjustOwnBrushOrigin(const PDEV* pdev, POINTL* out, const POINTL* origin, ULONG brushWidth, ULONG brushHeight);

// N-up sizes.
void ComputeTwoUpSize(DWORD w, DWORD h, DWORD* w2, DWORD* h2);
void ApplyNupScale(PAGE_GEOMETRY* geometry, DWORD pagesPerSheet);
BOOL NupKeepsOrientation(DWORD pagesPerSheet);

// Offsets of the image on the paper for the page header of N-up and reduced pages.
void ComputePageOffsets(const PDEV* pdev, LONG* x, LONG* y);

// Applications whose brushes the hooks leave to GDI.
#define APP_ILLUSTRATOR 1
#define APP_PHOTOSHOP 2
#define APP_VWCLASS500 3
DWORD DetectApplication(void);
DWORD MatchApplicationClass(LPCWSTR className);
// The Windows 2000 and application rules of the device description.
void ApplyApplicationCaps(PDEV* pdev, DWORD application, FLONG* graphicsCaps);

BOOL IsWindows2000(void);
void StampStatusFile(void);

// N-up composition: sends a partly filled sheet and ends the N-up work of the job.
void FlushNup(PDEV* pdev);
