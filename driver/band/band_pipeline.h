// The band pipeline: the walk over a page's bands and what happens to a band once GDI has
// drawn it (turned, inverted, mirrored, handed to the job stream in printer polarity).
#pragma once

#include "band/band_transforms.h"
#include "stream/job_stream.h"
#include "enable/pdev.h"
#include "band/rotate_strip.h"

// Page start: counts the page, settles the job's spool decision at its first page and
// begins the output page. Returns 1.
DWORD BeginPage(PDEV* pdev);
// Finishes the band GDI has just drawn (nothing at page start) and writes the next band's
// origin, (-1, -1) after the page's last band. Returns 1.
DWORD EmitBand(PDEV* pdev, POINTL* origin);
// The band walk: the next band's origin and size (CurBandW, CurBandH).
void NextBandOrigin(PDEV* pdev, POINTL* origin, DWORD bandDirection);
// A vertical band turned by 90 degrees into raster rows and sent stripe by stripe. 1, or 0
// when the turn has no buffer to work in.
DWORD EmitRotatedBand(PDEV* pdev);
// Forgets rotated rows still waiting for a full stripe (a new page starts).
void ResetRotatedRows(void);

// Page start and end in the spool file or the job stream. Each output call that fails is
// noted (NoteOutputLost), so that the job never ends as if it were whole.
BOOL BeginPageOutput(PDEV* pdev);
BOOL EndPageOutput(PDEV* pdev);
// A finished band's rows, in printer polarity, to where the page goes: the N-up sheet, the
// spool file or the printer.
void SendBandRows(PDEV* pdev, BAND_DESC* desc);
// Part of the job's output is lost: OutputError keeps the first error (the thread's last
// error, else ERROR_WRITE_FAULT). A job deleted from the queue (ERROR_PRINT_CANCELLED) is
// aborted as well: nothing more is drawn or written for it.
void NoteOutputLost(PDEV* pdev);
// ok, after noting a loss when it is FALSE.
BOOL CheckOutput(PDEV* pdev, BOOL ok);

// The raster sent to the printer is portrait-shaped (a portrait page in horizontal bands or a
// landscape page in vertical ones), or landscape-shaped.
BOOL IsPortraitRaster(const PDEV* pdev);
BOOL IsLandscapeRaster(const PDEV* pdev);

// Collated copies, reverse order and manual duplex need the job's pages again at its end.
BOOL JobNeedsSpooledPages(const PDEV* pdev);
