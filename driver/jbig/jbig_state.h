// State of the stripe coder: each thread codes its own page.
#pragma once

#include "jbig/jbig.h"
#include "jbig/jbig_slots.h"

// Slot of the line-typicality pseudo-pixel; it shares the context of template number 0x0E5.
#define JBIG_TP_SLOT JbigSlot(0x0E5)
// All-white and all-black templates.
#define JBIG_WHITE_SLOT JbigSlot(0)
#define JBIG_BLACK_SLOT JbigSlot(0x3FF)

typedef struct _JBIG_STATE {
  // Per slot the values for pixel 0 and pixel 1 (see jbig_slots.h), and the estimate.
  WORD halves[2 * JBIG_SLOTS];
  BYTE estimates[JBIG_SLOTS];
  // The page's last two lines as they arrived; lines[above] is the line right above the next.
  BYTE lines[2][JBIG_MAX_ROW_BYTES];
  DWORD above;
  BOOL lastTypical;   // typicality of the last coded line
  DWORD atOffset;     // AT offset announced for the page
  BOOL pageOpen;      // a page's first stripe has set the state up
} JBIG_STATE;

static_assert(JBIG_ESTIMATES <= 256, "estimates are kept in bytes");

// The calling thread's state. Out of line on purpose, and the thread-local variable itself
// kept out of sight: code that sees it looks its address up again wherever registers run
// short, in the inner loops too.
JBIG_STATE* JbigThreadState(void);
