// The arithmetic coder's inner steps. They work on the hot registers A, C and CT held in a
// local JBIG_REGS, so that the compiler keeps them in machine registers; the rest of the coder
// (held bytes and the output) is touched only when a byte leaves C.
#pragma once

#include <bit>

#include "jbig/jbig_state.h"

#define JBIG_INLINE [[gnu::always_inline]] inline

typedef struct _JBIG_REGS {
  DWORD a;
  DWORD c;
  LONG ct;
} JBIG_REGS;

// Hands the byte t that leaves C to the output, resolving carries and held 0xFF bytes.
void JbigByteOut(JBIG_CODER* coder, JBIG_OUTPUT* out, DWORD t);

JBIG_INLINE void JbigPutByte(JBIG_OUTPUT& out, DWORD b) {
  if (out.pos < out.capacity) {
    out.data[out.pos] = (BYTE)b;
  }
  ++out.pos;
  if (b != 0) {
    out.keep = out.pos;
  }
}

// A coded byte; a 0xFF is followed by the 0x00 that keeps it from reading as a marker, and
// that 0x00 is never trimmed.
JBIG_INLINE void JbigPutData(JBIG_OUTPUT& out, DWORD b) {
  JbigPutByte(out, b);
  if (b == 0xFF) {
    JbigPutByte(out, 0);
    out.keep = out.pos;
  }
}

// Shifts A back to 0x8000 or above in one step, sending a byte each time CT runs out.
JBIG_INLINE void JbigRenorm(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out) {
  // A is never 0 here: the interval left is at least LSZ or A - LSZ with A >= 0x8000 > LSZ.
  LONG n = __builtin_clz(r.a) - 16;
  r.a <<= n;
  if (n < r.ct) {
    r.c <<= n;
    r.ct -= n;
    return;
  }
  do {
    r.c <<= r.ct;
    n -= r.ct;
    JbigByteOut(&k, &out, r.c >> 19);
    r.c &= 0x7FFFF;
    r.ct = 8;
  } while (n >= r.ct);
  r.c <<= n;
  r.ct -= n;
}

// The symbol that needs renormalisation: an MPS that takes A below 0x8000, or an LPS. The MPS
// takes the smaller part of the interval when A fell below LSZ, the LPS when it did not
// (conditional exchange). Written without branches: which way it goes is as unpredictable as
// the pixels.
JBIG_INLINE void JbigCodeRenorm(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, DWORD idx,
                                DWORD v) {
  DWORD lsz = v & 0x7FFF;
  DWORD isMps = (v >> 15) ^ 1;
  DWORD a = r.a - lsz;
  // All ones for an exchange; masks, as the compiler turns a choice into a branch.
  DWORD exchange = 0u - (DWORD)(isMps == (a < lsz));
  r.c += a & exchange;
  r.a = a ^ ((a ^ lsz) & exchange);
  DWORD slot = idx >> 1;
  const JBIG_STEP& step = g_JbigSteps.after[s.estimates[slot] * 2 + isMps];
  s.halves[2 * slot] = step.halves[0];
  s.halves[2 * slot + 1] = step.halves[1];
  s.estimates[slot] = (BYTE)step.next;
  JbigRenorm(r, k, out);
}

// Codes one pixel; idx is its slot * 2 + its value (see jbig_slots.h).
JBIG_INLINE void JbigCode(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, DWORD idx) {
  // LSZ for the MPS, LSZ + 0x8000 for the LPS, which always takes A below 0x8000: one
  // comparison finds the common case, an MPS that needs no renormalisation.
  DWORD v = s.halves[idx];
  LONG t = (LONG)(r.a - v);
  if (t >= 0x8000) [[likely]] {
    r.a = (DWORD)t;
    return;
  }
  JbigCodeRenorm(r, k, out, s, idx, v);
}

// n equal pixels in one context. While they are the context's MPS and A stays at or above
// 0x8000 they only lower A, so a whole stretch of them costs one multiplication; the pixel
// that needs renormalisation is coded as usual. The result is that of coding them one by one.
JBIG_INLINE void JbigCodeRun(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, DWORD idx, DWORD n) {
  while (n != 0) {
    DWORD lsz = s.halves[idx];
    if (lsz & 0x8000) {
      JbigCode(r, k, out, s, idx);
      --n;
      continue;
    }
    DWORD room = r.a - 0x8000;
    if (n * lsz <= room) {
      r.a -= n * lsz;
      return;
    }
    DWORD fit = room / lsz;
    r.a -= fit * lsz + lsz;
    n -= fit + 1;
    if (r.a < lsz) {
      r.c += r.a;
      r.a = lsz;
    }
    DWORD slot = idx >> 1;
    const JBIG_STEP& step = g_JbigSteps.after[s.estimates[slot] * 2 + 1];
    s.halves[2 * slot] = step.halves[0];
    s.halves[2 * slot + 1] = step.halves[1];
    s.estimates[slot] = (BYTE)step.next;
    JbigRenorm(r, k, out);
  }
}
