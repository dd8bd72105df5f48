// The job stream the printer receives: the loader file, the PJL wrapper, the framed job and
// page records and each page's raster as JBIG stripes. Every byte leaves through WritePrinter
// on the PDEV's printer handle; the stripes are coded into the PDEV's JobBuffer.
#pragma once

#include <win/windows.h>

#include "enable/pdev.h"

// A run of raster rows handed to the stream writer, the spool file or the N-up store. Rows
// follow each other BytesPerRow apart, leftmost pixel in bit 7 of a row's first byte. The
// receiver may change the rows in place (packing, toner save, page-end padding) but keeps no
// pointer to them.
typedef struct _BAND_DESC {
  DWORD Width;        // pixels
  DWORD Rows;
  DWORD BytesPerRow;
  LPBYTE Bits;        // the first row
  DWORD Capacity;     // bytes of the buffer at Bits
} BAND_DESC, *PBAND_DESC;

// One coded stripe read back from the spool file.
typedef struct _SPOOLED_STRIPE {
  DWORD Width;        // line stride in pixels
  DWORD Lines;
  const BYTE* Data;
} SPOOLED_STRIPE, *PSPOOLED_STRIPE;

#define JOB_BUFFER_BYTES 524288u   // initial job buffer, one raw stripe
#define JOB_BUFFER_GRAIN 8192u     // the job buffer grows in these steps
#define COMPRESSION_JBIG 2u
#define LOADER_FILE_LIMIT 49168u   // a loader file this large or larger is not sent
#define JOB_STREAM_LOCK_FAILED (-5)

// Framed records: 0x0B, length, type, payload, checksum (all bytes sum to 0 mod 256).
#define QM_RECORD_MARK 0x0B
#define QM_JOB_OPTIONS 0x11
#define QM_ECONOMY 0x19
#define QM_DENSITY 0x15
#define QM_PAGE_HEADER 0x12
#define QM_CUSTOM_SIZE 0x13
#define QM_PAGE_BEGIN 0x32
#define QM_RASTER_HEADER 0x0C
#define QM_PAGE_SUM 0x1A
#define QM_PAGE_END 0x18
#define QM_END_MARK 0x31
#define QM_JOB_END 0x17
#define QM_PAUSE 0x30

#define QM_RASTER_HEADER_BYTES 18
#define QM_RASTER_END_BYTES 17
#define QM_RASTER_END_SUM 670      // the raster end marker's share of the page sum

// Job options bits.
#define QM_OPT_OVERLAY 0x01
#define QM_OPT_NUP 0x02
#define QM_OPT_POSTER 0x04
#define QM_OPT_ALWAYS 0x10
#define QM_OPT_MANUAL_DUPLEX 0x20
#define QM_OPT_WATERMARK 0x80

// A thread's stream writes kept in memory instead of going to the printer, for a page coded
// ahead of its turn. The buffer is LocalAlloc'd and grows; the holder frees it. When it cannot
// grow, overflow is called to send what is held (in its turn) and the thread's later writes go
// straight to the printer, so that a lack of memory loses no byte.
typedef struct _HELD_WRITES {
  LPBYTE data;
  SIZE_T size;
  SIZE_T capacity;
  void (*overflow)(struct _HELD_WRITES* held);
  void* context;
} HELD_WRITES;

// From now on the calling thread's writes go to held; NULL sends them to the printer again.
void HoldStreamWrites(HELD_WRITES* held);
// Writes the held bytes to the printer (the calling thread must not be holding its writes)
// and empties held; FALSE when the write fails.
BOOL SendHeldWrites(HANDLE printer, HELD_WRITES* held);

// Page start: on the job's first page the loader file and the job header, then the page's
// header records. FALSE when the job buffer cannot be locked or the write fails.
BOOL WritePageHeader(PDEV* pdev);
// Codes the rows stripe by stripe and writes them, with the raster header ahead of the page's
// first stripe. TRUE; FALSE when a write fails or the job buffer cannot grow;
// JOB_STREAM_LOCK_FAILED when there is no job buffer.
int WriteBandData(PDEV* pdev, const BAND_DESC* desc);
// The raster end, page sum and page end of the open page; TRUE when no page is open.
BOOL WritePageEnd(PDEV* pdev);
// The job trailer when the job header went out; always frees the job buffer.
BOOL WriteJobTrailer(PDEV* pdev);
// One all-white page of the current geometry.
BOOL WriteBlankPage(PDEV* pdev);
// The manual-duplex break; a failed write marks the job aborted.
BOOL WriteDuplexPause(PDEV* pdev);
// One stored stripe of a replayed page.
BOOL WriteSpooledBand(PDEV* pdev, const SPOOLED_STRIPE* stripe, DWORD count);

// Takes the job's Economy and ResolutionId for CompressStripe and TonerSaveFilter, which get
// no PDEV; every band writer calls it before coding.
void RefreshStreamSettings(const PDEV* pdev);
// Codes one stripe into out: the coded size, or minus the size needed when capacity is too
// small (the coder state is then as before, so the call can be repeated). 0 when the rows
// cannot be coded at all. Filters the rows in place first when the job saves toner.
int CompressStripe(LPBYTE rows, LPBYTE out, DWORD size, DWORD capacity, DWORD bytesPerRow,
                   DWORD stripeIndex, DWORD method);
// Unlocks JobBuffer; the thread's last error stays as it was (the last unlock clears it), so
// that a failed write is still reported as what it was.
void UnlockJobBuffer(const PDEV* pdev);
// Grows JobBuffer to at least size bytes: the new capacity, or -size when it cannot grow.
// Leaves the buffer unlocked.
int GrowJobBuffer(PDEV* pdev, DWORD size);
// Pixel size of the emitted page raster, as its 16-bit raster header fields hold it.
void GetOutputPageSize(const PDEV* pdev, DWORD* width, DWORD* height);
// The same before the fields cut it.
void GetOutputRasterSize(const PDEV* pdev, DWORD* width, DWORD* height);
// Whether the job stream can describe the PDEV's page: every raster and size field within
// its 16 bits and raster lines within what the coder takes. FALSE with ERROR_INVALID_FORM_SIZE.
BOOL CheckPageFitsStream(const PDEV* pdev);
// 1200 dpi: the page's raster ends with 4 white lines, announced in its raster header.
void PadPageEnd1200(PDEV* pdev, DWORD* height, LPBYTE rows, DWORD capacity, DWORD bytesPerRow,
                    DWORD* rowCount);
// Packs count rows of sourceBytes in place to packedBytes each.
void CompactRows(LPBYTE rows, DWORD packedBytes, DWORD sourceBytes, DWORD count);
// Sends the printer's loader file ahead of the job, when there is one to send.
void SendLoaderFile(HANDLE printer);
// Thins the raster in place to save toner (1 = black).
void TonerSaveFilter(LPBYTE rows, DWORD size, DWORD bytesPerRow);

BYTE RecordChecksum(const BYTE* bytes, DWORD count);
WORD DataSum16(const BYTE* bytes, DWORD count);
