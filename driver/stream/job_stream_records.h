// Assembly of the stream's fixed pieces and its framed records, and the writer's module-wide
// state. Inside the writer only.
#pragma once

#include "stream/job_stream.h"

// Scratch space for the page end group and the job trailer.
#define JOB_SCRATCH_BYTES 1024u

// The job's Economy and ResolutionId as this thread's last band writer saw them.
extern thread_local DWORD g_StreamEconomy;
extern thread_local DWORD g_StreamResolutionId;
extern thread_local BYTE g_StreamScratch[JOB_SCRATCH_BYTES];

// One WritePrinter that must take every byte: a failed or short write is FALSE. While the
// thread holds its writes they are appended there instead (FALSE when memory runs out).
BOOL WriteAll(HANDLE printer, const void* bytes, DWORD count);

// Each Put* writes at out and returns the bytes written.
DWORD PutPrefix(BYTE* out);
// A framed record of payloadBytes after its type; with prefix, 00 00 goes first.
DWORD PutRecord(BYTE* out, BYTE type, const BYTE* payload, DWORD payloadBytes, BOOL prefix);
// The PJL wrapper with the job options, economy and density records.
DWORD PutJobHeader(BYTE* out, const PDEV* pdev);
// Page header, custom size and page begin, each with its prefix.
DWORD PutPageRecords(BYTE* out, const PDEV* pdev);
DWORD PutRasterEnd(BYTE* out);
// End mark, job end and the PJL end of job.
DWORD PutJobTrailer(BYTE* out);

typedef struct _RASTER_HEADER_FIELDS {
  DWORD Width;
  DWORD Height;
  DWORD Stride;
  DWORD LinesPerStripe;
  DWORD FirstStripeBytes;
} RASTER_HEADER_FIELDS;

// The raster header record without prefix (QM_RASTER_HEADER_BYTES).
DWORD PutRasterHeader(BYTE* out, const RASTER_HEADER_FIELDS* fields);

// Bytes of the fixed records that carry no payload of their own.
#define QM_PAGE_END_BYTES 4
#define QM_END_MARK_BYTES 5
#define QM_PAUSE_BYTES 4
extern const BYTE g_PageEndRecord[QM_PAGE_END_BYTES];
extern const BYTE g_EndMarkRecord[QM_END_MARK_BYTES];
extern const BYTE g_PauseRecord[QM_PAUSE_BYTES];
