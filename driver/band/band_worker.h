// The band worker: a page printed straight to the printer leaves through a thread of its own,
// so that a finished band's stripes are coded and written while GDI draws the next band. The
// worker takes the page header, the band rows and the page end in the order they come and
// keeps the job stream's state (stripe count, page sum, job buffer, coder) to itself while it
// runs; the bytes are those of the serial path. Every other writer of the job stream first
// drains the worker, which hands that state back to the PDEV.
#pragma once

#include "stream/job_stream.h"

// At a page's start: takes the job's stream over when the page goes straight to the printer
// (one page a sheet, no spooled pages), else drains it back. RV_BAND_WORKER=0 in the host
// environment keeps every page on the serial path.
void SettleBandWorker(PDEV* pdev);
// Whether the worker carries the PDEV's stream now.
BOOL BandWorkerOwns(const PDEV* pdev);
// Queue the stream writer's calls; the rows are copied. TRUE: a failed write shows in the
// spooler's record of the job, as on the serial path.
BOOL QueuePageHeader(PDEV* pdev);
BOOL QueueBandData(PDEV* pdev, const BAND_DESC* desc);
BOOL QueuePageEnd(PDEV* pdev);
// Waits until everything queued is written and gives the stream's state back to the PDEV;
// the worker's thread ends. Nothing when the worker does not carry this PDEV.
void DrainBandWorker(PDEV* pdev);
