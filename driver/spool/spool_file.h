// Pages kept for later: collated copies, reverse order and manual duplex need a job's pages
// again at its end. Each page's rows are JBIG-coded at once and stored, stripe by stripe, in
// a temporary spool file; an index in memory says where each page lies. DrvEndDoc replays
// the whole job in its final order and deletes the file.
#pragma once

#include <cstddef>

#include "stream/job_stream.h"
#include "enable/pdev.h"

// File layout, little-endian, page after page: a page header (its slot reserved when the page
// begins, filled when it ends), a band header and the coded bytes for each stripe, and an
// end-of-page mark.
typedef struct _SPOOL_PAGE_HEADER {
  DWORD ResolutionId;
  PAGE_GEOMETRY Geometry;
  DWORD PageMode;  // low byte only: orientation and band direction
  DWORD Layout;    // PagesPerSheet, with JOB_REDUCED: where the page header places the page
  WORD SourceCode;
  WORD Unused2;
  DWORD BandWidth;  // line stride in pixels, a multiple of 32
  DWORD Lines;      // lines spooled, 1200-dpi padding rows included
} SPOOL_PAGE_HEADER;
static_assert(sizeof(SPOOL_PAGE_HEADER) == 76 && offsetof(SPOOL_PAGE_HEADER, PageMode) == 56);
static_assert(offsetof(SPOOL_PAGE_HEADER, SourceCode) == 64 && offsetof(SPOOL_PAGE_HEADER, Lines) == 72);

typedef struct _SPOOL_BAND_HEADER {
  DWORD LineCount;    // lines of the stripe with SPOOL_STRIPE_TAG; SPOOL_PAGE_END_MARK ends the page
  DWORD Reserved;
  DWORD LinesBefore;  // the page's lines stored ahead of this stripe
  DWORD Stride;       // pixels
  DWORD Bytes;        // coded bytes that follow
} SPOOL_BAND_HEADER;
static_assert(sizeof(SPOOL_BAND_HEADER) == 20);

#define SPOOL_PAGE_END_MARK 0x12345678u
#define SPOOL_STRIPE_TAG 0x80000000u
#define SPOOL_TAG_MASK 0xC0000000u

// The page index: blocks of entries in page order, chained.
#define PAGE_INDEX_ENTRIES 500
#define PAGE_ENTRY_OPEN (~(ULONGLONG)0)  // Length of the entry of the page being spooled

typedef struct _PAGE_INDEX_ENTRY {
  ULONGLONG Offset;  // of the page header
  ULONGLONG Length;  // from the page header to the end of the end-of-page mark
} PAGE_INDEX_ENTRY;

typedef struct _PAGE_INDEX_BLOCK {
  struct _PAGE_INDEX_BLOCK* Next;
  DWORD Count;  // pages ended in this block
  PAGE_INDEX_ENTRY Entries[PAGE_INDEX_ENTRIES];
} PAGE_INDEX_BLOCK;

// A new page index and a new temporary file. FALSE when either cannot be had; the job's
// pages then go nowhere and the replay writes nothing for them.
BOOL OpenSpoolFile(PDEV* pdev);
// Appends an empty block to the page index.
BOOL AllocPageIndexBlock(PDEV* pdev);
// Enters the page in the index and reserves its header slot.
BOOL BeginSpoolPage(PDEV* pdev);
// Codes a band's rows and appends them as stripes; FALSE when a stripe is lost.
BOOL SpoolBandData(PDEV* pdev, const BAND_DESC* desc);
// Ends the page in the file and counts it in the index.
BOOL EndSpoolPage(PDEV* pdev);
// The settings of the PDEV's page as a spooled page's header keeps them (its lines aside).
void DescribeSpooledPage(const PDEV* pdev, SPOOL_PAGE_HEADER* header);
// Frees the page index, closes and deletes the spool file. TRUE.
BOOL CloseSpoolFile(PDEV* pdev);

// Entry i (from 0) of the index, or none.
const PAGE_INDEX_ENTRY* FindPageIndexEntry(const PAGE_INDEX_BLOCK* chain, DWORD i);
// Pages ended in the index.
DWORD CountSpooledPages(const PAGE_INDEX_BLOCK* chain);

// Writes every copy of every spooled page in its final order. TRUE; a page that could not be
// read or written is noted in OutputError.
BOOL ReplaySpooledJob(PDEV* pdev);
// Replay of one position p (from 1; above the page count a blank back page): forward returns
// p + 1 or 0 past the last page, backward p - 1.
DWORD ReplayPagesForward(PDEV* pdev, DWORD pages, DWORD position, DWORD copies);
DWORD ReplayPagesBackward(PDEV* pdev, DWORD pages, DWORD position, DWORD copies);
// One stored page with the given copies in its header; FALSE when it could not be read or
// written.
BOOL ReplaySpooledPage(PDEV* pdev, const PAGE_INDEX_ENTRY* entry, DWORD copies);
// A white page with the paper of the job's first spooled page: 1, or -1 when that page's
// header cannot be read or the page cannot be written.
int ReplayBlankPage(PDEV* pdev, DWORD copies);

// What a job leaves behind when it ends without DrvEndDoc (aborted): the spool file and the
// N-up file are closed and deleted, their buffers freed.
void ReleaseJobFiles(PDEV* pdev);
