// The private part of the test printer driver's device mode, and the names it exports for
// tests. The driver draws a 1-bit page band by band and writes each page to the job as PBM.
#pragma once

#include <win/base.h>

#define TESTDRV_MAGIC 0x56445447u  // "GTDV"

// Flags.
#define TESTDRV_NO_BANDING 0x01   // one surface for the whole page, sent with DrvSendPage
#define TESTDRV_NO_HOOKS 0x02     // the surface is the engine bitmap itself, nothing hooked
#define TESTDRV_STAMP 0x04        // at each band's end, draws a box through the application DC
#define TESTDRV_HALF_SIZE 0x08    // reports paper half the size its pixels at its dpi would fill

typedef struct _TESTDRV_PRIVATE {
  DWORD magic;
  LONG width;       // page pixels, 0: from the paper and resolution
  LONG height;
  LONG bandHeight;  // 0: the printer data value "BandHeight", else 64
  DWORD flags;
} TESTDRV_PRIVATE;

// Exported for tests: the calls the driver and its document-event entry received, one
// name a line, and a way to clear them.
extern "C" typedef const char* (*PFN_TestDriverLog)(void);
extern "C" typedef void (*PFN_TestDriverClearLog)(void);
