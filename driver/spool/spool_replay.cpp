// The replay of spooled pages at the end of the job: every copy of every page in its final
// order, with the manual-duplex break and blank back pages where a side has no page.
#include "band/band_pipeline.h"
#include "spool/spool_file.h"

namespace {

// Source codes the manual-duplex order knows.
const WORD kSourceManualFeed = 0x00;

// A stored stripe is never larger than a raw one plus the coder's worst growth; anything far
// larger comes from a damaged file.
const DWORD kMaxStoredStripe = 64u << 20;

bool Seek(HANDLE file, ULONGLONG offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

bool Read(HANDLE file, void* bytes, DWORD count) {
  DWORD read = 0;
  return ReadFile(file, bytes, count, &read, nullptr) && read == count;
}

bool ReadPageHeader(const PDEV* pdev, const PAGE_INDEX_ENTRY* entry, SPOOL_PAGE_HEADER* header) {
  if (!entry || !pdev->SpoolFile || entry->Length < sizeof(SPOOL_PAGE_HEADER) + sizeof(SPOOL_BAND_HEADER)) return false;
  return Seek(pdev->SpoolFile, entry->Offset) && Read(pdev->SpoolFile, header, sizeof *header);
}

// The stored page as the writer needs it again.
void RestorePage(PDEV* pdev, const SPOOL_PAGE_HEADER& header, DWORD copies) {
  pdev->ResolutionId = header.ResolutionId;
  pdev->PageGeometry = header.Geometry;
  pdev->PageMode = (pdev->PageMode & ~0xFFu) | (header.PageMode & 0xFFu);
  pdev->SourceCode = header.SourceCode;
  pdev->Copies = copies;
  // After ResetDC to another layout the job holds pages of both.
  if (header.Layout) {
    pdev->PagesPerSheet = header.Layout & ~JOB_REDUCED;
    pdev->JobFlags = (pdev->JobFlags & ~JOB_REDUCED) | (header.Layout & JOB_REDUCED);
  }
}

bool IsStripe(const SPOOL_BAND_HEADER& h) { return (h.LineCount & SPOOL_TAG_MASK) == SPOOL_STRIPE_TAG; }

bool StripeFits(const SPOOL_BAND_HEADER& h, ULONGLONG left) {
  return h.Bytes != 0 && h.Bytes <= kMaxStoredStripe && h.Bytes <= left && (h.LineCount & 0xFFFF) != 0 &&
         h.Stride != 0 && h.Stride % 32 == 0 && h.Stride <= 0xFFFF;
}

// Walks the page's band headers without reading the stripes: true when every stripe lies
// within the page and the end-of-page mark closes it, so that a damaged file never sends
// half a page.
bool PageIsWhole(HANDLE file, const PAGE_INDEX_ENTRY* entry) {
  ULONGLONG at = entry->Offset + sizeof(SPOOL_PAGE_HEADER);
  const ULONGLONG end = entry->Offset + entry->Length;
  while (end - at >= sizeof(SPOOL_BAND_HEADER)) {
    SPOOL_BAND_HEADER h;
    if (!Seek(file, at) || !Read(file, &h, sizeof h)) return false;
    at += sizeof h;
    if (h.LineCount == SPOOL_PAGE_END_MARK) return at == end;
    if (!IsStripe(h)) continue;
    if (!StripeFits(h, end - at)) return false;
    at += h.Bytes;
  }
  return false;
}

// Room for the stored stripes: the band buffer when they fit, else a block of their own.
struct StripeBuffer {
  LPBYTE own = nullptr;
  SIZE_T ownBytes = 0;
  ~StripeBuffer() {
    if (own) LocalFree(own);
  }
  LPBYTE Get(PDEV* pdev, DWORD bytes) {
    if (pdev->BandBuffer && bytes <= pdev->BandBytes) return pdev->BandBuffer;
    if (bytes > ownBytes) {
      if (own) LocalFree(own);
      own = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, bytes));
      ownBytes = own ? bytes : 0;
    }
    return own;
  }
};

StripeBuffer* g_stripes;  // the replay in progress; one job per process

// The position p (from 1) of the replay. A page that cannot be read or written is noted;
// once the job is deleted from the queue nothing more is written.
void ReplayPosition(PDEV* pdev, DWORD pages, DWORD p, DWORD copies) {
  if (pdev->OutputError == ERROR_PRINT_CANCELLED) return;
  pdev->PageNumber = p;
  if (p > pages)
    CheckOutput(pdev, ReplayBlankPage(pdev, copies) > 0);
  else
    CheckOutput(pdev, ReplaySpooledPage(pdev, FindPageIndexEntry(pdev->PageIndex, p - 1), copies));
}

// Every second position from first to last, both included, counting up or down.
void ReplaySide(PDEV* pdev, DWORD pages, DWORD first, DWORD last, DWORD copies) {
  const bool up = first <= last;
  const DWORD steps = (up ? last - first : first - last) / 2;
  for (DWORD i = 0; i <= steps; ++i) {
    if (up)
      ReplayPagesForward(pdev, pages, first + 2 * i, copies);
    else
      ReplayPagesBackward(pdev, pages, first - 2 * i, copies);
  }
}

}  // namespace

DWORD ReplayPagesForward(PDEV* pdev, DWORD pages, DWORD position, DWORD copies) {
  ReplayPosition(pdev, pages, position, copies);
  return position + 1 > pages ? 0 : position + 1;
}

DWORD ReplayPagesBackward(PDEV* pdev, DWORD pages, DWORD position, DWORD copies) {
  ReplayPosition(pdev, pages, position, copies);
  return position - 1;
}

BOOL ReplaySpooledPage(PDEV* pdev, const PAGE_INDEX_ENTRY* entry, DWORD copies) {
  SPOOL_PAGE_HEADER header;
  if (!ReadPageHeader(pdev, entry, &header) || header.BandWidth == 0 || header.BandWidth > 0xFFFF ||
      header.Lines == 0 || !PageIsWhole(pdev->SpoolFile, entry))
    return FALSE;
  pdev->SpoolBandWidth = header.BandWidth;
  pdev->SpoolLines = header.Lines;
  RestorePage(pdev, header, copies);
  pdev->PageStripeIndex = 0;
  pdev->PageSum = 0;
  // The first failed write's error is the one the caller sees.
  DWORD writeError = ERROR_SUCCESS;
  auto written = [&writeError](BOOL ok) {
    if (!ok && writeError == ERROR_SUCCESS) writeError = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  };
  written(WritePageHeader(pdev));

  StripeBuffer local;
  StripeBuffer* stripes = g_stripes ? g_stripes : &local;
  ULONGLONG at = entry->Offset + sizeof header;
  BOOL ok = Seek(pdev->SpoolFile, at);
  for (;;) {
    SPOOL_BAND_HEADER h;
    if (!ok || !Read(pdev->SpoolFile, &h, sizeof h)) {
      ok = FALSE;
      break;
    }
    if (h.LineCount == SPOOL_PAGE_END_MARK) break;
    if (!IsStripe(h)) continue;
    LPBYTE data = stripes->Get(pdev, h.Bytes);
    if (!data || !Read(pdev->SpoolFile, data, h.Bytes)) {
      ok = FALSE;
      break;
    }
    const SPOOLED_STRIPE stripe = {h.Stride, h.LineCount & 0xFFFF, data};
    written(WriteSpooledBand(pdev, &stripe, h.Bytes));
  }
  // The page was found whole; should the file still fail now, the page is ended all the
  // same so that the stream stays framed for the pages that follow.
  written(WritePageEnd(pdev));
  if (writeError != ERROR_SUCCESS) {
    SetLastError(writeError);
    return FALSE;
  }
  return ok;
}

int ReplayBlankPage(PDEV* pdev, DWORD copies) {
  SPOOL_PAGE_HEADER header;
  if (!ReadPageHeader(pdev, FindPageIndexEntry(pdev->PageIndex, 0), &header)) return -1;
  RestorePage(pdev, header, copies);
  return WriteBlankPage(pdev) ? 1 : -1;
}

BOOL ReplaySpooledJob(PDEV* pdev) {
  const DWORD pages = CountSpooledPages(pdev->PageIndex);
  // Nothing stored (the spool file could not be made): nothing to frame either.
  if (pages == 0) return TRUE;
  const DWORD jobCopies = pdev->Copies ? pdev->Copies : 1;
  const DWORD passes = pdev->Collate ? jobCopies : 1;
  const DWORD copies = pdev->Collate ? 1 : jobCopies;
  const bool reverse = pdev->ReverseOrder != 0;

  // Each replayed page takes back its own settings and layout; the device context's own go
  // on to its next document, whose copies would otherwise be the last page's one.
  SPOOL_PAGE_HEADER own{};
  DescribeSpooledPage(pdev, &own);
  const DWORD ownCopies = pdev->Copies;
  StripeBuffer buffer;
  g_stripes = &buffer;
  pdev->PageNumber = 0;
  if (pdev->Duplex != DMDUP_MANUAL) {
    for (DWORD pass = 0; pass < passes; ++pass) {
      if (reverse)
        for (DWORD p = pages; p != 0;) p = ReplayPagesBackward(pdev, pages, p, copies);
      else
        for (DWORD p = 1; p != 0;) p = ReplayPagesForward(pdev, pages, p, copies);
    }
  } else {
    // The fronts go first; the user turns the stack over and feeds the backs. From the manual
    // feed the sheets come back the other way round. A source that is neither is taken as the
    // main tray, so that no page is lost.
    const DWORD even = pages + pages % 2;
    const DWORD lastOdd = pages % 2 ? pages : pages - 1;
    const bool manualFeed = pdev->SourceCode == kSourceManualFeed;
    for (DWORD pass = 0; pass < passes; ++pass) {
      if (!reverse && !manualFeed)
        ReplaySide(pdev, pages, 1, lastOdd, copies);
      else if (!reverse)
        ReplaySide(pdev, pages, even - 1, 1, copies);
      else if (!manualFeed)
        ReplaySide(pdev, pages, even, 2, copies);
      else if (pages >= 2)
        ReplaySide(pdev, pages, 2, pages - pages % 2, copies);
    }
    // A pause ahead of the job header would be no record the printer reads; with no front
    // printed there is nothing to turn over either.
    if (pdev->JobFlags & JOB_HEADER_SENT) WriteDuplexPause(pdev);
    for (DWORD pass = 0; pass < passes; ++pass) {
      if (!reverse)
        ReplaySide(pdev, pages, even, 2, copies);
      else
        ReplaySide(pdev, pages, 1, lastOdd, copies);
    }
  }
  g_stripes = nullptr;
  RestorePage(pdev, own, ownCopies);
  return TRUE;
}
