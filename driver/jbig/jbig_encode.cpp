// Stripe coder: the entry the job-stream writer calls and the stripe worker.
#include <bit>
#include <cstring>

#include "jbig/jbig_coder.h"

namespace {

const BYTE kAtMove[JBIG_ATMOVE_BYTES] = {0xFF, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00};
const DWORD kMinAt = 3;   // x-1 and x-2 are fixed template pixels already
const DWORD kMaxAt = 16;  // the AT pixel stays within the 16 pixels the context window holds

BOOL StripeArgumentsValid(const BYTE* rows, const BYTE* out, DWORD byteCount, DWORD capacity,
                          DWORD bytesPerRow) {
  if (bytesPerRow == 0 || bytesPerRow % 4 != 0 || bytesPerRow > JBIG_MAX_ROW_BYTES) {
    return FALSE;
  }
  if (byteCount % bytesPerRow != 0 || byteCount > JBIG_MAX_STRIPE_BYTES) {
    return FALSE;
  }
  if ((rows == NULL && byteCount != 0) || (out == NULL && capacity != 0)) {
    return FALSE;
  }
  return capacity <= 0x7FFFFFFF;
}

inline DWORD LoadWord(const BYTE* line, DWORD w) {
  DWORD v;
  std::memcpy(&v, line + 4 * w, 4);
  if constexpr (std::endian::native == std::endian::little) {
    v = __builtin_bswap32(v);
  }
  return v;
}

// Runs of pixels waiting to be coded at once: white in the all-white context, black in the
// all-black one.
struct PENDING_RUNS {
  DWORD white;
  DWORD black;
};

const DWORD kWhiteIndex = JBIG_WHITE_SLOT * 2;
const DWORD kBlackIndex = JBIG_BLACK_SLOT * 2 + 1;

JBIG_INLINE void FlushRuns(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, PENDING_RUNS& runs) {
  if (runs.white != 0) {
    JbigCodeRun(r, k, out, s, kWhiteIndex, runs.white);
    runs.white = 0;
  }
  if (runs.black != 0) {
    JbigCodeRun(r, k, out, s, kBlackIndex, runs.black);
    runs.black = 0;
  }
}

JBIG_INLINE void AddWhite(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, PENDING_RUNS& runs, DWORD n) {
  if (runs.black != 0) {
    FlushRuns(r, k, out, s, runs);
  }
  runs.white += n;
}

JBIG_INLINE void AddBlack(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, PENDING_RUNS& runs, DWORD n) {
  if (runs.white != 0) {
    FlushRuns(r, k, out, s, runs);
  }
  runs.black += n;
}

// With the AT pixel at x - 8 the three lines of 16 pixels are packed into one register, each
// line in a field that holds its template window and the pixels the next 15 steps bring in:
//   bits 43..60 y-2 from x-1 (bit 60) on, bits 24..42 y-1 from x-2 (bit 42) on,
//   bits 0..23 y from x-8 (bit 23) on.
// One shift moves every window one pixel on (what leaves a field's top enters the bottom of the
// field above, where it is not read within 16 steps), and one multiplication gathers the
// masked windows into the slot index: the three shifted copies fall on distinct bits, so the
// sum has no carries and its top 12 bits are the index.
const ULONGLONG kWindowMask = 7ull << 58 | 0xFull << 39 | 1ull << 23 | 7ull << 15;
const ULONGLONG kGather = 1ull << 3 | 1ull << 16 | 1ull << 37;

// w2, w1, w0: the lines' 64-bit windows, pixel i of the word at bit 47 - i.
JBIG_INLINE ULONGLONG PackLines(ULONGLONG w2, ULONGLONG w1, ULONGLONG w0, DWORD first) {
  const ULONGLONG kField2 = ~0ull << 43, kField1 = 0x7FFFFull << 24, kField0 = 0xFFFFFF;
  return ((w2 << (12 + first)) & kField2) | (((w1 << first) >> 7) & kField1) | (((w0 << first) >> 32) & kField0);
}

// Codes the 32 pixels of a word one by one. kAt is the AT offset when known at compile time
// (the writer's 8), else 0 and at holds it.
template <DWORD kAt>
JBIG_INLINE void CodeWord(JBIG_REGS& r, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, ULONGLONG w2,
                          ULONGLONG w1, ULONGLONG w0, DWORD at) {
  if (kAt == 8) {
#pragma GCC unroll 2
    for (DWORD half = 0; half < 32; half += 16) {
      ULONGLONG packed = PackLines(w2, w1, w0, half);
      // Straight code: the end of a loop this short would be mispredicted once per half.
#pragma GCC unroll 16
      for (DWORD i = 0; i < 16; ++i) {
        JbigCode(r, k, out, s, (DWORD)(((packed & kWindowMask) * kGather) >> 52));
        packed <<= 1;
      }
    }
    return;
  }
  // The windows move one pixel per step, the pixel being coded at bit 47: the index takes y-2
  // from bits 48..46, y-1 from 49..46, y from 49..47 and the AT pixel from 47 + at.
  for (DWORD i = 0; i < 32; ++i) {
    DWORD idx = ((DWORD)(w2 >> 37) & 0xE00) | ((DWORD)(w1 >> 43) & 0x78) | ((DWORD)(w0 >> 47) & 0x7) |
                ((DWORD)(w0 >> (39 + at)) & 0x100);
    JbigCode(r, k, out, s, idx);
    w2 <<= 1, w1 <<= 1, w0 <<= 1;
  }
}

// Codes the pixels of line l0 below l1 and l2, 32 pixels (one word) per step. Words whose
// pixels and templates are all white (or all black) go into runs; any other word is coded
// pixel by pixel, which costs less than the branches that would split off its white stretches.
template <DWORD kAt>
void CodeLine(JBIG_REGS* regs, JBIG_CODER& k, JBIG_OUTPUT& out, JBIG_STATE& s, const BYTE* l2,
              const BYTE* l1, const BYTE* l0, DWORD words, DWORD atOffset) {
  const DWORD at = kAt != 0 ? kAt : atOffset;
  JBIG_REGS r = *regs;
  PENDING_RUNS runs = {0, 0};
  DWORD p2 = 0, c2 = LoadWord(l2, 0);
  DWORD p1 = 0, c1 = LoadWord(l1, 0);
  DWORD p0 = 0, c0 = LoadWord(l0, 0);
  for (DWORD w = 0; w < words; ++w) {
    BOOL more = w + 1 < words;
    DWORD n2 = more ? LoadWord(l2, w + 1) : 0;
    DWORD n1 = more ? LoadWord(l1, w + 1) : 0;
    // The word's pixels and their templates are all white when the three words are white and
    // so are the template pixels reaching into the neighbour words: bit 0 of the word before
    // on y-2, bits 0..1 on y-1, the last at pixels on y, and the first pixel of the next word
    // on y-2 and y-1. Likewise all black.
    BOOL white = (c2 | c1 | c0 | (p2 << 31) | (p1 << 30) | (p0 << (32 - at)) | ((n2 | n1) >> 31)) == 0;
    BOOL black = (c2 & c1 & c0 & ~(~p2 << 31) & ~(~p1 << 30) & ~(~p0 << (32 - at)) & ((n2 & n1) | 0x7FFFFFFF)) ==
                 0xFFFFFFFF;
    if (white) {
      AddWhite(r, k, out, s, runs, 32);
    } else if (black) {
      AddBlack(r, k, out, s, runs, 32);
    } else {
      // 64-bit windows: 16 pixels of the word before, this word, 16 pixels of the word after;
      // the pixel at offset i of this word is bit 47 - i.
      ULONGLONG w2 = (ULONGLONG)(p2 & 0xFFFF) << 48 | (ULONGLONG)c2 << 16 | n2 >> 16;
      ULONGLONG w1 = (ULONGLONG)(p1 & 0xFFFF) << 48 | (ULONGLONG)c1 << 16 | n1 >> 16;
      ULONGLONG w0 = (ULONGLONG)(p0 & 0xFFFF) << 48 | (ULONGLONG)c0 << 16;
      FlushRuns(r, k, out, s, runs);
      CodeWord<kAt>(r, k, out, s, w2, w1, w0, at);
    }
    p2 = c2, c2 = n2;
    p1 = c1, c1 = n1;
    p0 = c0, c0 = more ? LoadWord(l0, w + 1) : 0;
  }
  FlushRuns(r, k, out, s, runs);
  *regs = r;
}

// The page's first stripe: fresh contexts, white lines above the page, the line above
// counting as not typical.
void JbigStartPage(DWORD at) {
  JBIG_STATE& s = *JbigThreadState();
  for (DWORD slot = 0; slot < JBIG_SLOTS; ++slot) {
    s.halves[2 * slot] = JbigHalf(0, 0);
    s.halves[2 * slot + 1] = JbigHalf(0, 1);
  }
  std::memset(s.estimates, 0, sizeof s.estimates);
  std::memset(s.lines, 0, sizeof s.lines);
  s.above = 0;
  s.lastTypical = FALSE;
  s.atOffset = at;
  s.pageOpen = TRUE;
}

}  // namespace

int JbigEncodeStripe(const BYTE* rows, BYTE* out, DWORD byteCount, DWORD capacity,
                     DWORD bytesPerRow, DWORD atOffset, BOOL tpgdon) {
  JBIG_STATE& s = *JbigThreadState();
  if (!StripeArgumentsValid(rows, out, byteCount, capacity, bytesPerRow) || atOffset < kMinAt ||
      atOffset > kMaxAt || !s.pageOpen) {
    return 0;
  }
  JBIG_CODER k = {0, 0x10000, 11, 0, -1};
  JBIG_REGS r = {k.a, k.c, k.ct};
  JBIG_OUTPUT o = {out, capacity, 0, 0};
  DWORD words = bytesPerRow / 4;
  DWORD count = byteCount / bytesPerRow;
  const BYTE* above = s.lines[s.above];
  const BYTE* above2 = s.lines[s.above ^ 1];
  BOOL lastTypical = s.lastTypical;
  for (DWORD y = 0; y < count; ++y) {
    const BYTE* row = rows + (SIZE_T)y * bytesPerRow;
    BOOL code = TRUE;
    if (tpgdon) {
      BOOL typical = std::memcmp(row, above, bytesPerRow) == 0;
      JbigCode(r, k, o, s, JBIG_TP_SLOT * 2 + (typical == lastTypical ? 1 : 0));
      lastTypical = typical;
      code = !typical;
    }
    if (code) {
      if (atOffset == 8) {
        CodeLine<8>(&r, k, o, s, above2, above, row, words, atOffset);
      } else {
        CodeLine<0>(&r, k, o, s, above2, above, row, words, atOffset);
      }
    }
    above2 = above;
    above = row;
  }

  // Keep the stripe's last two lines for the next stripe.
  if (count >= 2) {
    std::memcpy(s.lines[0], rows + (SIZE_T)(count - 2) * bytesPerRow, bytesPerRow);
    std::memcpy(s.lines[1], rows + (SIZE_T)(count - 1) * bytesPerRow, bytesPerRow);
    s.above = 1;
  } else if (count == 1) {
    s.above ^= 1;
    std::memcpy(s.lines[s.above], rows, bytesPerRow);
  }
  s.lastTypical = lastTypical;

  k.a = r.a;
  k.c = r.c;
  k.ct = r.ct;
  ArithEncodeFlush(&k, &o);
  JbigPutByte(o, 0xFF);
  JbigPutByte(o, 0x02);
  return o.pos <= capacity ? (int)o.pos : -(int)o.pos;
}

int JbigEncode(const BYTE* rows, BYTE* out, DWORD byteCount, DWORD capacity, DWORD bytesPerRow,
               DWORD stripeIndex, BOOL twoLine, BOOL defaultAt, DWORD tx) {
  // Only the three-line template with the AT pixel moved is provided.
  if (twoLine || defaultAt || tx < kMinAt || tx > kMaxAt) {
    return 0;
  }
  if (!StripeArgumentsValid(rows, out, byteCount, capacity, bytesPerRow)) {
    return 0;
  }
  JBIG_STATE& s = *JbigThreadState();
  if (stripeIndex != 0 && !s.pageOpen) {
    return 0;
  }
  DWORD head = 0;
  if (stripeIndex == 0) {
    head = JBIG_ATMOVE_BYTES;
    // Only the part that fits is stored; the size is still counted.
    DWORD fit = capacity < head ? capacity : head;
    for (DWORD i = 0; i < fit; ++i) {
      out[i] = i == 6 ? (BYTE)tx : kAtMove[i];
    }
    JbigStartPage(tx);
  }
  JbigSaveState();
  BYTE* data = capacity >= head ? out + head : out;
  DWORD room = capacity >= head ? capacity - head : 0;
  // The page keeps the AT offset it announced.
  int result = JbigEncodeStripe(rows, data, byteCount, room, bytesPerRow, s.atOffset, TRUE);
  if (result < 0) {
    JbigRestoreState();
    return result - (int)head;
  }
  return result + (int)head;
}
