/*
 * Builds the pieces of the printer stream in caller buffers and sends them. Each Put* writes one
 * piece at out and returns its length. PutRecord frames a payload with the mark, a length, the
 * type and a checksum byte. The job header and page records take their values from the PDEV
 * through JobOptions, PageOffsets, PutPageHeader and PutCustomSize. WriteAll sends bytes to the
 * printer or, while the thread holds its writes, appends them to its HELD_WRITES. The economy,
 * resolution, scratch and held-writes pointer are thread_local, so each thread keeps its own.
 */
#include <cstring>

#include "stream/job_stream_records.h"

// Set by RefreshStreamSettings for the calling thread.
thread_local DWORD g_StreamEconomy;
thread_local DWORD g_StreamResolutionId;
thread_local BYTE g_StreamScratch[JOB_SCRATCH_BYTES];

const BYTE g_PageEndRecord[QM_PAGE_END_BYTES] = {0x0B, 0x04, QM_PAGE_END, 0xD9};
const BYTE g_EndMarkRecord[QM_END_MARK_BYTES] = {0x0B, 0x05, QM_END_MARK, 0x80, 0x3F};
const BYTE g_PauseRecord[QM_PAUSE_BYTES] = {0x0B, 0x04, QM_PAUSE, 0xC1};

namespace {

const BYTE kPageBegin[] = {0x0B, 0x04, QM_PAGE_BEGIN, 0xBF};
const BYTE kJobEnd[] = {0x0B, 0x04, QM_JOB_END, 0xDA};
const char kPjlEnter[] = "\x1B%-12345X@PJL\r\n@PJL ENTER LANGUAGE=QM\r\n";
const char kPjlEndOfJob[] = "\x1B%-12345X@PJL\r\n@PJL EOJ\r\n\x1B%-12345X";
const BYTE kRasterEnd[QM_RASTER_END_BYTES] = {0x1B, 0xFF, '-', '1', '2', '3', '4', '5', 'X'};

DWORD PutBytes(BYTE* out, const void* bytes, DWORD count) {
  memcpy(out, bytes, count);
  return count;
}

void PutU16(BYTE* out, DWORD v) {
  out[0] = (BYTE)v;
  out[1] = (BYTE)(v >> 8);
}

BYTE JobOptions(const PDEV* pdev) {
  // QM_OPT_ALWAYS is always set; each other bit follows one PDEV setting.
  BYTE bits = QM_OPT_ALWAYS;
  if (pdev->Duplex == 5) bits |= QM_OPT_MANUAL_DUPLEX;
  if (pdev->PosterTiles > 1) bits |= QM_OPT_POSTER;
  if (pdev->JobFlags & JOB_TEXT_WATERMARK) bits |= QM_OPT_WATERMARK;
  if (pdev->OverlayPath[0] != 0) bits |= QM_OPT_OVERLAY;
  if (pdev->PagesPerSheet != 1) bits |= QM_OPT_NUP;
  return bits;
}

// Offsets of the image on the paper: the N-up and reduced layouts place it themselves,
// every other page sits one margin (10 mm on the envelope, else 5 mm) from the corner.
void PageOffsets(const PDEV* pdev, DWORD dpi10, LONG* x, LONG* y) {
  if (pdev->PagesPerSheet != 1 || (pdev->JobFlags & JOB_REDUCED)) {
    ComputePageOffsets(pdev, x, y);
    return;
  }
  const DWORD mm = pdev->PageGeometry.PaperId == PAPER_ENVELOPE ? 1000 : 500;
  *x = *y = (LONG)((dpi10 * mm / 254 + 1) & ~1u);
}

DWORD PutPageHeader(BYTE* out, const PDEV* pdev) {
  const PAGE_GEOMETRY& g = pdev->PageGeometry;
  const RESOLUTION_ROW* res = FindResolutionRow(pdev->ResolutionId);
  // Fields from byte 6 on are 16-bit little-endian: copies, x and y offsets, page number.
  BYTE p[14] = {};
  p[0] = (BYTE)g.PaperCode;
  p[1] = (BYTE)pdev->MediaCode;
  p[2] = (BYTE)(res->XDpi / 10);
  p[3] = (BYTE)(res->YDpi / 10);
  p[4] = (BYTE)pdev->SourceCode;
  p[5] = IsLongEdgeFeed(g.PaperId, (LONG)(g.PaperWidth / 10), (LONG)(g.PaperHeight / 10)) ? 0x40 : 0x00;
  PutU16(p + 6, pdev->Copies);
  LONG x = 0, y = 0;
  PageOffsets(pdev, p[2], &x, &y);
  PutU16(p + 8, (DWORD)x);
  PutU16(p + 10, (DWORD)y);
  PutU16(p + 12, pdev->PageNumber);
  return PutRecord(out, QM_PAGE_HEADER, p, sizeof p, TRUE);
}

DWORD PutCustomSize(BYTE* out, const PDEV* pdev) {
  const PAGE_GEOMETRY& g = pdev->PageGeometry;
  BYTE p[8] = {};
  // Other papers send an all-zero payload; the record always goes out.
  if (g.PaperCode == PAPER_CODE_CUSTOM) {
    LONG w = 0, h = 0;
    CustomPaperSizeInPixels(pdev->ResolutionId, &g, &w, &h);
    DWORD pw = g.outXPhys, ph = g.outYPhys;
    if ((pdev->PageMode & PAGEMODE_ORIENTATION_MASK) == PAGEMODE_LANDSCAPE) {
      pw = g.outYPhys;
      ph = g.outXPhys;
    }
    // Matches the 4 white lines PadPageEnd1200 adds at 1200 dpi.
    if (pdev->ResolutionId == RESOLUTION_1200) ph += 4;
    PutU16(p, (DWORD)w);
    PutU16(p + 2, (DWORD)h);
    PutU16(p + 4, pw);
    PutU16(p + 6, ph);
  }
  return PutRecord(out, QM_CUSTOM_SIZE, p, sizeof p, TRUE);
}

}  // namespace

BYTE RecordChecksum(const BYTE* bytes, DWORD count) {
  BYTE sum = 0;
  for (DWORD i = 0; i < count; ++i) sum = (BYTE)(sum + bytes[i]);
  // Negates the sum mod 256 so all record bytes add up to 0. Bytes summing to 0x30 give 0xD0, and
  // a sum of 0 gives 0.
  return (BYTE)(256 - sum);
}

WORD DataSum16(const BYTE* bytes, DWORD count) {
  WORD sum = 0;
  for (DWORD i = 0; i < count; ++i) sum = (WORD)(sum + bytes[i]);
  return sum;
}

namespace {
// thread_local, so holding writes affects only the thread that set it.
thread_local HELD_WRITES* t_held;
}

void HoldStreamWrites(HELD_WRITES* held) { t_held = held; }

BOOL WriteAll(HANDLE printer, const void* bytes, DWORD count) {
  if (t_held) {
    HELD_WRITES& h = *t_held;
    if (h.size + count > h.capacity) {
      // Doubling keeps a page's many small writes to few copies.
      SIZE_T grown = h.capacity ? h.capacity : JOB_BUFFER_GRAIN;
      while (grown < h.size + count) grown *= 2;
      LPBYTE data = static_cast<LPBYTE>(h.data ? LocalReAlloc(h.data, grown, LMEM_MOVEABLE) : LocalAlloc(LMEM_FIXED, grown));
      if (data) {
        h.data = data;
        h.capacity = grown;
      } else {
        // t_held is cleared before overflow, so overflow's own writes and this one go to the
        // printer in order.
        t_held = nullptr;
        if (h.overflow) h.overflow(&h);
      }
    }
    if (t_held) {
      if (count) memcpy(h.data + h.size, bytes, count);
      h.size += count;
      return TRUE;
    }
  }
  DWORD written = 0;
  return WritePrinter(printer, const_cast<void*>(bytes), count, &written) && written == count;
}

BOOL SendHeldWrites(HANDLE printer, HELD_WRITES* held) {
  const BOOL ok = held->size == 0 || WriteAll(printer, held->data, static_cast<DWORD>(held->size));
  // size is reset even when the write fails. A holding caller would append the data to itself.
  held->size = 0;
  return ok;
}

DWORD PutPrefix(BYTE* out) {
  out[0] = 0x00;
  out[1] = 0x00;
  return 2;
}

DWORD PutRecord(BYTE* out, BYTE type, const BYTE* payload, DWORD payloadBytes, BOOL prefix) {
  DWORD n = prefix ? PutPrefix(out) : 0;
  BYTE* r = out + n;
  // Length counts mark, length, type and checksum around the payload and must fit in one byte; the
  // prefix is outside it.
  const DWORD length = payloadBytes + 4;
  r[0] = QM_RECORD_MARK;
  r[1] = (BYTE)length;
  r[2] = type;
  if (payloadBytes != 0) memcpy(r + 3, payload, payloadBytes);
  r[length - 1] = RecordChecksum(r, length - 1);
  return n + length;
}

DWORD PutJobHeader(BYTE* out, const PDEV* pdev) {
  DWORD n = PutPrefix(out);
  // sizeof - 1 leaves out the string's terminating null.
  n += PutBytes(out + n, kPjlEnter, sizeof kPjlEnter - 1);
  const BYTE options[] = {0x00, JobOptions(pdev)};
  n += PutRecord(out + n, QM_JOB_OPTIONS, options, sizeof options, TRUE);
  const BYTE economy = pdev->Economy ? 1 : 0;
  n += PutRecord(out + n, QM_ECONOMY, &economy, 1, TRUE);
  const BYTE density = (BYTE)pdev->Density;
  n += PutRecord(out + n, QM_DENSITY, &density, 1, TRUE);
  return n;
}

DWORD PutPageRecords(BYTE* out, const PDEV* pdev) {
  DWORD n = PutPageHeader(out, pdev);
  n += PutCustomSize(out + n, pdev);
  n += PutPrefix(out + n);
  n += PutBytes(out + n, kPageBegin, sizeof kPageBegin);
  return n;
}

DWORD PutRasterHeader(BYTE* out, const RASTER_HEADER_FIELDS* f) {
  BYTE p[14] = {};
  p[0] = 0x00;
  // The payload holds a coding byte, five 16-bit fields and the high half of FirstStripeBytes in
  // the last field.
  p[1] = (BYTE)(16 * COMPRESSION_JBIG);
  PutU16(p + 2, f->Width);
  PutU16(p + 4, f->Height);
  PutU16(p + 6, f->Stride);
  PutU16(p + 8, f->LinesPerStripe);
  PutU16(p + 10, f->FirstStripeBytes);
  PutU16(p + 12, f->FirstStripeBytes >> 16);
  return PutRecord(out, QM_RASTER_HEADER, p, sizeof p, FALSE);
}

DWORD PutRasterEnd(BYTE* out) { return PutBytes(out, kRasterEnd, sizeof kRasterEnd); }

DWORD PutJobTrailer(BYTE* out) {
  DWORD n = PutPrefix(out);
  n += PutBytes(out + n, g_EndMarkRecord, sizeof g_EndMarkRecord);
  n += PutPrefix(out + n);
  n += PutBytes(out + n, kJobEnd, sizeof kJobEnd);
  n += PutPrefix(out + n);
  n += PutBytes(out + n, kPjlEndOfJob, sizeof kPjlEndOfJob - 1);
  return n;
}
