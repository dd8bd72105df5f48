// The page and job frames around the rasters: page start and end, the blank page, the
// manual-duplex break, replayed stripes and the job trailer.
#include <cstring>

#include "stream/job_stream_records.h"

namespace {

// Room for the job header and the page records at the start of the job buffer.
const DWORD kPageRecordsRoom = 256;

// The two stripe markers that make up an all-white first stripe: ATMOVE to tx 8, SDNORM.
const BYTE kBlankFirstStripe[] = {0xFF, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xFF, 0x02};
const BYTE kBlankStripe[] = {0xFF, 0x02};
const DWORD kBlankStripeBytes = 524288;

DWORD RoundUp32(DWORD v) { return (v + 31) & ~31u; }

}  // namespace

BOOL WritePageHeader(PDEV* pdev) {
  pdev->PageStripeIndex = 0;
  BYTE* buf = pdev->JobBuffer ? (BYTE*)GlobalLock(pdev->JobBuffer) : nullptr;
  if (!buf) return FALSE;
  if (GlobalSize(pdev->JobBuffer) < kPageRecordsRoom) {
    UnlockJobBuffer(pdev);
    return FALSE;
  }
  DWORD n = 0;
  if (!(pdev->JobFlags & JOB_HEADER_SENT)) {
    SendLoaderFile(pdev->Printer);
    n = PutJobHeader(buf, pdev);
    pdev->JobFlags |= JOB_HEADER_SENT;
  }
  n += PutPageRecords(buf + n, pdev);
  const BOOL ok = WriteAll(pdev->Printer, buf, n);
  pdev->JobFlags |= JOB_PAGE_OPEN;
  UnlockJobBuffer(pdev);
  return ok;
}

BOOL WritePageEnd(PDEV* pdev) {
  if (!(pdev->JobFlags & JOB_PAGE_OPEN)) return TRUE;
  BYTE* s = g_StreamScratch;
  DWORD n = PutRasterEnd(s);
  pdev->PageSum = (WORD)(pdev->PageSum + QM_RASTER_END_SUM);
  const BYTE sum[] = {(BYTE)pdev->PageSum, (BYTE)(pdev->PageSum >> 8)};
  n += PutRecord(s + n, QM_PAGE_SUM, sum, sizeof sum, TRUE);
  pdev->PageSum = 0;
  if (!WriteAll(pdev->Printer, s, n)) return FALSE;
  // The page end's prefix is checked too: a page end without it would not read as one.
  BYTE prefix[2];
  if (!WriteAll(pdev->Printer, prefix, PutPrefix(prefix))) return FALSE;
  const BOOL ok = WriteAll(pdev->Printer, g_PageEndRecord, sizeof g_PageEndRecord);
  pdev->JobFlags &= ~JOB_PAGE_OPEN;
  return ok;
}

BOOL WriteJobTrailer(PDEV* pdev) {
  BOOL ok = TRUE;
  if (pdev->JobFlags & JOB_HEADER_SENT) {
    const DWORD n = PutJobTrailer(g_StreamScratch);
    ok = WriteAll(pdev->Printer, g_StreamScratch, n);
    if (ok) pdev->JobFlags &= ~JOB_HEADER_SENT;
  }
  if (pdev->JobBuffer) {
    GlobalFree(pdev->JobBuffer);
    pdev->JobBuffer = nullptr;
  }
  return ok;
}

BOOL WriteBlankPage(PDEV* pdev) {
  DWORD w = 0, h = 0;
  GetOutputPageSize(pdev, &w, &h);
  const DWORD p = RoundUp32(w);
  if (p == 0 || h == 0) return FALSE;
  const DWORD n = kBlankStripeBytes / (p / 8);

  pdev->PageNumber++;
  if (!WritePageHeader(pdev)) return FALSE;

  RASTER_HEADER_FIELDS f = {p, h, p, n < h ? n : h, sizeof kBlankFirstStripe};
  BYTE first[QM_RASTER_HEADER_BYTES + sizeof kBlankFirstStripe];
  const DWORD at = PutRasterHeader(first, &f);
  memcpy(first + at, kBlankFirstStripe, sizeof kBlankFirstStripe);
  if (!WriteAll(pdev->Printer, first, sizeof first)) return FALSE;
  pdev->PageStripeIndex = 1;
  for (DWORD done = n; done < h; done += n) {
    if (!WriteAll(pdev->Printer, kBlankStripe, sizeof kBlankStripe)) return FALSE;
    pdev->PageStripeIndex++;
  }
  // The empty stripes count for nothing: the sum is the raster end's alone.
  pdev->PageSum = 0;
  return WritePageEnd(pdev);
}

BOOL WriteDuplexPause(PDEV* pdev) {
  if (WriteAll(pdev->Printer, g_EndMarkRecord, sizeof g_EndMarkRecord) &&
      WriteAll(pdev->Printer, g_PauseRecord, sizeof g_PauseRecord))
    return TRUE;
  pdev->JobFlags |= JOB_ABORTED;
  return FALSE;
}

BOOL WriteSpooledBand(PDEV* pdev, const SPOOLED_STRIPE* stripe, DWORD count) {
  if (!stripe || !stripe->Data || count == 0) return FALSE;
  if (pdev->PageStripeIndex == 0) {
    RASTER_HEADER_FIELDS f = {RoundUp32(pdev->SpoolBandWidth), pdev->SpoolLines, RoundUp32(stripe->Width),
                              stripe->Lines, count};
    BYTE header[QM_RASTER_HEADER_BYTES];
    PutRasterHeader(header, &f);
    if (!WriteAll(pdev->Printer, header, sizeof header)) return FALSE;
  }
  pdev->PageStripeIndex++;
  if (!WriteAll(pdev->Printer, stripe->Data, count)) return FALSE;
  pdev->PageSum = (WORD)(pdev->PageSum + DataSum16(stripe->Data, count));
  return TRUE;
}
