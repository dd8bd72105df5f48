// Storing spooled pages: the temporary file, the page index and the coded stripes.
#include <cstring>

#include "nup/nup_compose.h"
#include "spool/spool_file.h"

namespace {

// Rounds up to a multiple of 32: 1000 becomes 1024, and 1024 stays 1024.
DWORD RoundUp32(DWORD v) { return (v + 31) & ~31u; }

// Both a null handle and INVALID_HANDLE_VALUE count as no file; OpenSpoolFile's failure path and
// CloseSpoolFile store null.
bool HasSpoolFile(const PDEV* pdev) { return pdev->SpoolFile && pdev->SpoolFile != INVALID_HANDLE_VALUE; }

// Moves the pointer offset bytes from origin and, when at is given, reports the new absolute
// position, so a move of 0 from FILE_END yields the file's length.
bool Seek(HANDLE file, ULONGLONG offset, DWORD origin, ULONGLONG* at = nullptr) {
  LARGE_INTEGER distance, result;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, distance, &result, origin)) return false;
  if (at) *at = static_cast<ULONGLONG>(result.QuadPart);
  return true;
}

// A write that takes fewer than count bytes is reported as a failure too.
bool Write(HANDLE file, const void* bytes, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// Follows Next to the tail, where the open or next entry lives because blocks are only appended; a
// null chain gives null.
PAGE_INDEX_BLOCK* LastBlock(PAGE_INDEX_BLOCK* chain) {
  while (chain && chain->Next) chain = chain->Next;
  return chain;
}

// The entry of the page being spooled, or none when no page is open.
PAGE_INDEX_ENTRY* OpenEntry(PDEV* pdev) {
  PAGE_INDEX_BLOCK* block = LastBlock(pdev->PageIndex);
  // A full tail block has no slot at Count, so no page can be open in it; BeginSpoolPage adds a
  // block first.
  if (!block || block->Count >= PAGE_INDEX_ENTRIES) return nullptr;
  PAGE_INDEX_ENTRY* entry = &block->Entries[block->Count];
  // The open page is the slot just past Count, because only EndSpoolPage raises Count.
  return entry->Length == PAGE_ENTRY_OPEN ? entry : nullptr;
}

}  // namespace

// GPTR zero-fills the block, so its Count and Next start at 0; the first block becomes the chain's
// head.
BOOL AllocPageIndexBlock(PDEV* pdev) {
  auto* block = static_cast<PAGE_INDEX_BLOCK*>(GlobalAlloc(GPTR, sizeof(PAGE_INDEX_BLOCK)));
  if (!block) return FALSE;
  PAGE_INDEX_BLOCK* last = LastBlock(pdev->PageIndex);
  if (last)
    last->Next = block;
  else
    pdev->PageIndex = block;
  return TRUE;
}

BOOL OpenSpoolFile(PDEV* pdev) {
  if (!AllocPageIndexBlock(pdev)) return FALSE;
  CHAR folder[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return FALSE;
  // With 0 as the unique number, the call creates the file and writes its name; clearing the name
  // on failure keeps CloseSpoolFile from deleting anything.
  if (!GetTempFileNameA(folder, "qm", 0, pdev->SpoolFileName)) {
    pdev->SpoolFileName[0] = 0;
    return FALSE;
  }
  // CREATE_ALWAYS opens the empty file that GetTempFileNameA made, and share mode 0 keeps other
  // opens out.
  HANDLE file = CreateFileA(pdev->SpoolFileName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // The name GetTempFileNameA made is a file of its own.
    DeleteFileA(pdev->SpoolFileName);
    pdev->SpoolFileName[0] = 0;
    pdev->SpoolFile = nullptr;
    return FALSE;
  }
  pdev->SpoolFile = file;
  return TRUE;
}

BOOL BeginSpoolPage(PDEV* pdev) {
  PAGE_INDEX_BLOCK* block = LastBlock(pdev->PageIndex);
  if (!block || block->Count >= PAGE_INDEX_ENTRIES) {
    if (!AllocPageIndexBlock(pdev)) return FALSE;
    block = LastBlock(pdev->PageIndex);
  }
  PAGE_INDEX_ENTRY* entry = &block->Entries[block->Count];
  // Length 0 comes first, so if the seek or write fails, OpenEntry finds no open page.
  entry->Length = 0;
  pdev->SpoolBandWidth = 0;
  pdev->SpoolLines = 0;
  pdev->PageStripeIndex = 0;
  pdev->SpoolLinesBefore = 0;
  ULONGLONG end = 0;
  if (!HasSpoolFile(pdev) || !Seek(pdev->SpoolFile, 0, FILE_END, &end)) return FALSE;
  // The header slot is written as zeros now and filled when the page ends.
  const SPOOL_PAGE_HEADER slot{};
  if (!Write(pdev->SpoolFile, &slot, sizeof slot)) return FALSE;
  // Offset points at the header slot, which EndSpoolPage overwrites. Length becomes
  // PAGE_ENTRY_OPEN only after the slot is on disk.
  entry->Offset = end;
  entry->Length = PAGE_ENTRY_OPEN;
  return TRUE;
}

// Codes the band like WriteBandData but appends each stripe to the spool file behind a
// SPOOL_BAND_HEADER; needs an open page from BeginSpoolPage.
BOOL SpoolBandData(PDEV* pdev, const BAND_DESC* desc) {
  RefreshStreamSettings(pdev);
  // The stride is cut to 16 bits and r is its bytes per row: Width 2481 gives p 2496 and r 312.
  const DWORD p = RoundUp32(desc->Width) & 0xFFFF;
  const DWORD r = p / 8;
  if (r == 0 || desc->BytesPerRow < r || !desc->Bits || pdev->LinesPerStripe == 0) return FALSE;
  if (!HasSpoolFile(pdev) || !OpenEntry(pdev)) return FALSE;
  // Packing the rows to r bytes makes each stripe one contiguous block of n * r bytes.
  if (desc->BytesPerRow != r) CompactRows(desc->Bits, r, desc->BytesPerRow, desc->Rows);

  BYTE* buf = pdev->JobBuffer ? static_cast<BYTE*>(GlobalLock(pdev->JobBuffer)) : nullptr;
  if (!buf) return FALSE;
  DWORD capacity = static_cast<DWORD>(GlobalSize(pdev->JobBuffer));

  DWORD count = desc->Rows;
  if (pdev->ResolutionId == RESOLUTION_1200) {
    DWORD w = 0, h = 0;
    GetOutputPageSize(pdev, &w, &h);
    // At 1200 dpi the page's last band may gain white rows, so count can exceed desc->Rows.
    PadPageEnd1200(pdev, &h, desc->Bits, desc->Capacity, r, &count);
  }
  pdev->SpoolBandWidth = p;
  pdev->SpoolLines += count;

  LPBYTE rows = desc->Bits;
  // before is the page line where the next stripe starts. n is cut to the rest for the last
  // stripe: 250 rows at 100 per stripe go as 100, 100 and 50.
  DWORD left = count, before = pdev->SpoolLinesBefore, n = pdev->LinesPerStripe;
  BOOL ok = TRUE;
  while (left != 0) {
    if (n > left) n = left;
    const int c = CompressStripe(rows, buf, n * r, capacity, r, pdev->PageStripeIndex, pdev->Compression);
    if (c == 0) {
      ok = FALSE;  // the coder refused the rows: growing would not help
      break;
    }
    if (c < 0) {
      // A negative c is minus the bytes needed. GrowJobBuffer leaves the buffer unlocked, so it is
      // locked again before the retry.
      const int grown = GrowJobBuffer(pdev, capacity + static_cast<DWORD>(-static_cast<long long>(c)));
      if (grown < 0) return FALSE;
      capacity = static_cast<DWORD>(grown);
      buf = static_cast<BYTE*>(GlobalLock(pdev->JobBuffer));
      if (!buf) return FALSE;
      continue;  // the same stripe again
    }
    pdev->PageStripeIndex++;
    const SPOOL_BAND_HEADER header = {n | SPOOL_STRIPE_TAG, 0, before, p, static_cast<DWORD>(c)};
    if (!Write(pdev->SpoolFile, &header, sizeof header) || !Write(pdev->SpoolFile, buf, static_cast<DWORD>(c))) {
      ok = FALSE;
      break;
    }
    pdev->PageLines += n;
    before += n;
    rows += static_cast<size_t>(n) * r;
    left -= n;
  }
  // Every path out of the loop unlocks here, and the failing write's error code survives.
  UnlockJobBuffer(pdev);
  pdev->SpoolLinesBefore += desc->Rows;
  return ok;
}

// Layout joins the page count per sheet with the JOB_REDUCED bit.
void DescribeSpooledPage(const PDEV* pdev, SPOOL_PAGE_HEADER* header) {
  header->ResolutionId = pdev->ResolutionId;
  header->Geometry = pdev->PageGeometry;
  header->PageMode = pdev->PageMode & 0xFFu;
  header->SourceCode = pdev->SourceCode;
  header->Layout = pdev->PagesPerSheet | (pdev->JobFlags & JOB_REDUCED);
}

BOOL EndSpoolPage(PDEV* pdev) {
  PAGE_INDEX_ENTRY* entry = OpenEntry(pdev);
  if (!entry) return FALSE;
  // Clearing Length first means a failure below leaves no open entry, and Count is not raised for
  // it.
  entry->Length = 0;  // counted only when all of it is written
  if (!HasSpoolFile(pdev)) return FALSE;
  const SPOOL_BAND_HEADER mark = {SPOOL_PAGE_END_MARK, SPOOL_PAGE_END_MARK, SPOOL_PAGE_END_MARK, SPOOL_PAGE_END_MARK, 0};
  ULONGLONG end = 0;
  // end is the file length after the mark, so Length covers header, stripes and mark: Offset 4096
  // and end 10240 give 6144.
  if (!Seek(pdev->SpoolFile, 0, FILE_END) || !Write(pdev->SpoolFile, &mark, sizeof mark) ||
      !Seek(pdev->SpoolFile, 0, FILE_CURRENT, &end))
    return FALSE;

  SPOOL_PAGE_HEADER header{};
  DescribeSpooledPage(pdev, &header);
  header.BandWidth = pdev->SpoolBandWidth;
  header.Lines = pdev->SpoolLines;
  const bool written = Seek(pdev->SpoolFile, entry->Offset, FILE_BEGIN) && Write(pdev->SpoolFile, &header, sizeof header);
  // Later pages append at the end.
  Seek(pdev->SpoolFile, 0, FILE_END);
  if (!written) return FALSE;
  entry->Length = end - entry->Offset;
  // Count rises only here, so FindPageIndexEntry and CountSpooledPages see finished pages only.
  LastBlock(pdev->PageIndex)->Count++;
  return TRUE;
}

const PAGE_INDEX_ENTRY* FindPageIndexEntry(const PAGE_INDEX_BLOCK* chain, DWORD i) {
  // Page i is i / PAGE_INDEX_ENTRIES blocks down, at slot i % PAGE_INDEX_ENTRIES.
  for (DWORD links = i / PAGE_INDEX_ENTRIES; chain && links; --links) chain = chain->Next;
  // Null when the chain is too short or the slot is past that block's Count.
  if (!chain || i % PAGE_INDEX_ENTRIES >= chain->Count) return nullptr;
  return &chain->Entries[i % PAGE_INDEX_ENTRIES];
}

DWORD CountSpooledPages(const PAGE_INDEX_BLOCK* chain) {
  DWORD n = 0;
  for (; chain; chain = chain->Next) n += chain->Count;
  return n;
}

BOOL CloseSpoolFile(PDEV* pdev) {
  for (PAGE_INDEX_BLOCK* block = pdev->PageIndex; block;) {
    PAGE_INDEX_BLOCK* next = block->Next;
    GlobalFree(block);
    block = next;
  }
  pdev->PageIndex = nullptr;
  // The file is deleted only when the handle closed and a name is known; the function returns TRUE
  // either way.
  if (HasSpoolFile(pdev) && CloseHandle(pdev->SpoolFile) && pdev->SpoolFileName[0]) DeleteFileA(pdev->SpoolFileName);
  pdev->SpoolFile = nullptr;
  pdev->SpoolFileName[0] = 0;
  return TRUE;
}

void ReleaseJobFiles(PDEV* pdev) {
  CloseSpoolFile(pdev);
  CloseNupTempFile(pdev);
}
