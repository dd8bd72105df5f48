// The band worker: a page printed straight to the printer leaves through coder threads, so
// that a finished band's stripes are coded and written while GDI draws the next band, and with
// two coders one page is coded while the next is. The coders take the page header, the band
// rows and the page end in the order they come and keep the job stream's state (stripe count,
// page sum, job buffer, coder) to themselves while they run; the bytes are those of the serial
// path. Every other writer of the job stream first drains the worker, which hands that state
// back to the PDEV.
#pragma once

#include "stream/job_stream.h"

// At a page's start: takes the job's stream over when the page goes straight to the printer
// (one page a sheet, no spooled pages), else drains it back. Two coders when the process may
// run on two processors, none (the serial path) on one; RV_BAND_WORKER=0, 1 or 2 in the host
// environment sets the number of coders.
void SettleBandWorker(PDEV* pdev);
// Whether the worker carries the PDEV's stream now.
BOOL BandWorkerOwns(const PDEV* pdev);
// Queue the stream writer's calls; the rows are copied. TRUE: a failed write shows in the
// spooler's record of the job, as on the serial path. FALSE with ERROR_PRINT_CANCELLED once a
// coder's write found the job deleted from the queue.
BOOL QueuePageHeader(PDEV* pdev);
BOOL QueueBandData(PDEV* pdev, const BAND_DESC* desc);
BOOL QueuePageEnd(PDEV* pdev);
// Waits until everything queued is written and gives the stream's state back to the PDEV
// (with the job noted as deleted from the queue when a write found it so); the coders'
// threads end. Nothing when the worker does not carry this PDEV.
void DrainBandWorker(PDEV* pdev);
