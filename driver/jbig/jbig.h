// The printer's bi-level raster coder: one stripe of rows per call, single resolution layer,
// three-line template with the adaptive pixel moved left on the current line, typical
// prediction on, each stripe closed by SDNORM. The adaptive state runs on from stripe to
// stripe of a page and is kept per thread: one page is coded at a time per thread.
#pragma once

#include <win/base.h>

// Longest row the line history holds (30,720 pixels).
#define JBIG_MAX_ROW_BYTES 3840
// Largest stripe a call accepts, so that every size fits the int result.
#define JBIG_MAX_STRIPE_BYTES (256u * 1024 * 1024)
// ATMOVE marker written ahead of a page's first stripe, and SDNORM closing every stripe.
#define JBIG_ATMOVE_BYTES 8
#define JBIG_SDNORM_BYTES 2

// Arithmetic coder registers of one stripe.
typedef struct _JBIG_CODER {
  DWORD c;       // code register
  DWORD a;       // interval size
  LONG ct;       // shifts left until the next byte leaves C
  DWORD sc;      // 0xFF bytes held back until a carry is resolved
  LONG buffer;   // byte held back for a carry, -1 while none
} JBIG_CODER;

// Output of one stripe: bytes are counted always and stored while they fit.
typedef struct _JBIG_OUTPUT {
  BYTE* data;
  DWORD capacity;
  DWORD pos;     // bytes produced so far, stored or not
  DWORD keep;    // end of the last byte that may not be trimmed away
} JBIG_OUTPUT;

// Codes byteCount / bytesPerRow rows as one stripe of the page. stripeIndex 0 starts a page
// (and writes the ATMOVE for tx ahead of the data). Returns the bytes written to out, or minus
// the bytes the stripe needs when they exceed capacity; the coder state is then as before the
// call, so the caller can grow out and repeat the call. Returns 0 for arguments the coder
// cannot take (row size not a multiple of 4 or above JBIG_MAX_ROW_BYTES, a partial row, the
// two-line or default-AT variants, tx outside 3..16, a continued stripe with no page begun).
int JbigEncode(const BYTE* rows, BYTE* out, DWORD byteCount, DWORD capacity, DWORD bytesPerRow,
               DWORD stripeIndex, BOOL twoLine, BOOL defaultAt, DWORD tx);

// The stripe worker: codes the rows with the AT pixel atOffset pixels to the left, with typical
// prediction when tpgdon is set, continuing the page's state. Same results as JbigEncode.
int JbigEncodeStripe(const BYTE* rows, BYTE* out, DWORD byteCount, DWORD capacity,
                     DWORD bytesPerRow, DWORD atOffset, BOOL tpgdon);

// Ends a stripe's arithmetic code and trims it.
void ArithEncodeFlush(JBIG_CODER* coder, JBIG_OUTPUT* out);

// Drops the trailing 0x00 bytes a decoder supplies by itself, keeping the stuffing after 0xFF.
void JbigTrimTrailingZeros(JBIG_OUTPUT* out);

// Snapshot and rollback of the thread's coder state.
void JbigSaveState(void);
void JbigRestoreState(void);
