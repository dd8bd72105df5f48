// How the stripe coder keeps its adaptive contexts. The pixel being coded and its ten template
// pixels are gathered from the line windows straight into one index, bit 0 the pixel and the
// bits above it the context's slot:
//   bit 0  y[x-1]        bits 2..5  y-1[x+1..x-2]   bit 7      the AT pixel
//   bit 1  y[x-2]        bit 6      always 0        bits 8..10 y-2[x+1..x-1]
// Each slot holds one 16-bit value per pixel value: LSZ, with bit 15 set when that value is the
// LPS. One load then answers the common case: A minus the value stays at or above 0x8000 only
// for an MPS that needs no renormalisation. The estimate (state and MPS) is kept apart and only
// read when the context changes.
#pragma once

#include "jbig/jbig_tables.h"

#define JBIG_SLOTS 2048
// An estimate is state * 2 + MPS.
#define JBIG_ESTIMATES (2 * JBIG_STATES)

// The slot of a context given in the usual template numbering (y-2 in bits 9..7, y-1 in 6..3,
// the AT pixel in 2, y in 1..0).
constexpr DWORD JbigSlot(DWORD cx) { return (cx & 0x380) << 1 | (cx & 0x78) >> 1 | (cx & 4) << 5 | (cx & 3); }

// What coding one symbol in an estimate leads to.
typedef struct _JBIG_STEP {
  WORD halves[2];  // the slot's values for pixel 0 and pixel 1 in the next estimate
  WORD next;       // the next estimate
  WORD unused;
} JBIG_STEP;

constexpr WORD JbigHalf(DWORD estimate, DWORD pixel) {
  return (WORD)(g_JbigEstimates[estimate >> 1].lsz | ((estimate & 1) != pixel ? 0x8000 : 0));
}

typedef struct _JBIG_STEPS {
  JBIG_STEP after[2 * JBIG_ESTIMATES];  // [estimate * 2 + symbol is MPS]
} JBIG_STEPS;

constexpr JBIG_STEPS JbigMakeSteps() {
  JBIG_STEPS steps{};
  for (DWORD e = 0; e < JBIG_ESTIMATES; ++e) {
    const JBIG_ESTIMATE& est = g_JbigEstimates[e >> 1];
    DWORD mps = e & 1;
    DWORD afterLps = est.nlps * 2 + (est.swtch ? mps ^ 1 : mps);
    DWORD afterMps = est.nmps * 2u + mps;
    DWORD next[2] = {afterLps, afterMps};
    for (DWORD isMps = 0; isMps < 2; ++isMps) {
      JBIG_STEP& s = steps.after[e * 2 + isMps];
      s.halves[0] = JbigHalf(next[isMps], 0);
      s.halves[1] = JbigHalf(next[isMps], 1);
      s.next = (WORD)next[isMps];
    }
  }
  return steps;
}

inline constexpr JBIG_STEPS g_JbigSteps = JbigMakeSteps();

static_assert(JbigSlot(0) == 0 && JbigSlot(0x3FF) == 0x7BF && JbigSlot(0x3FF) < JBIG_SLOTS);
