#include "band/rotate_strip.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// kSpread[k][n]: the word whose byte j holds bit 0x80 >> k when bit j of n is set, so that
// eight source bytes ORed through tables 0-7 give eight transposed bytes at once.
struct SpreadTables {
  uint32_t value[8][16];
  constexpr SpreadTables() : value() {
    for (int k = 0; k < 8; ++k)
      for (int n = 0; n < 16; ++n) {
        uint32_t w = 0;
        for (int j = 0; j < 4; ++j)
          if (n & (1 << j)) w |= static_cast<uint32_t>(0x80u >> k) << (8 * j);
        value[k][n] = w;
      }
  }
};
constexpr SpreadTables kSpread;

// The 8 source bytes of one target byte; rows past the band read as white.
inline void Gather(const BYTE* first, long step, DWORD available, BYTE out[8]) {
  for (DWORD k = 0; k < 8; ++k) out[k] = k < available ? first[static_cast<long>(k) * step] : 0xFF;
}

}  // namespace

void Rotate8x8CW(const BYTE* source, LPBYTE target, DWORD sourceStep, DWORD targetBytesPerRow, DWORD h) {
  const long step = -static_cast<long>(sourceStep);
  for (DWORD m = 0, row = 0; row < h; ++m, row += 8) {
    BYTE s[8];
    Gather(source + static_cast<long>(row) * step, step, h - row, s);
    uint32_t hi = 0, lo = 0;
    for (int k = 0; k < 8; ++k) {
      hi |= kSpread.value[k][s[k] >> 4];
      lo |= kSpread.value[k][s[k] & 15];
    }
    LPBYTE t = target + m;
    for (int r = 0; r < 4; ++r) {
      t[r * targetBytesPerRow] = static_cast<BYTE>(hi >> (8 * (3 - r)));
      t[(r + 4) * targetBytesPerRow] = static_cast<BYTE>(lo >> (8 * (3 - r)));
    }
  }
}

void Rotate8x8CCW(const BYTE* source, LPBYTE target, DWORD sourceStep, DWORD targetBytesPerRow, DWORD h) {
  const long step = static_cast<long>(sourceStep);
  for (DWORD m = 0, row = 0; row < h; ++m, row += 8) {
    BYTE s[8];
    Gather(source + static_cast<long>(row) * step, step, h - row, s);
    uint32_t first = 0, second = 0;
    for (int k = 0; k < 8; ++k) {
      first |= kSpread.value[k][s[k] & 15];
      second |= kSpread.value[k][s[k] >> 4];
    }
    LPBYTE t = target + m;
    for (int r = 0; r < 4; ++r) {
      t[r * targetBytesPerRow] = static_cast<BYTE>(first >> (8 * r));
      t[(r + 4) * targetBytesPerRow] = static_cast<BYTE>(second >> (8 * r));
    }
  }
}

#if defined(__SSE2__)
namespace {

// 16 groups of 8 columns by 16 target pixels at once: the 16 source rows of the pixels are
// loaded 16 bytes wide and transposed bytewise, so that one register holds a byte column's
// 16 rows; each pmovmskb then takes one bit of all 16 rows, a target row's two bytes. The rows
// are loaded in the order 7..0, 15..8 so that the mask comes out with the first pixel in the
// top bit. firstColumn addresses the leftmost of the 16 byte columns in the row of pixel 0;
// the row of pixel k lies k * step bytes from it. The column of a byte's top bit is target row
// 8 j clockwise; counter-clockwise the columns and the groups come in reverse.
inline void TurnBlock(const BYTE* firstColumn, long step, LPBYTE target, DWORD targetBytesPerRow, bool clockwise) {
  __m128i a[16];
  for (int i = 0; i < 16; ++i) {
    const int pixel = i ^ 7;
    a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstColumn + static_cast<long>(pixel) * step));
  }
  // Four rounds of interleaving row i with row i + 8 turn 16 rows of 16 bytes into 16
  // columns of 16 rows.
  for (int round = 0; round < 4; ++round) {
    __m128i b[16];
    for (int i = 0; i < 8; ++i) {
      b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
      b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
    }
    for (int i = 0; i < 16; ++i) a[i] = b[i];
  }
  for (int j = 0; j < 16; ++j) {
    __m128i column = a[j];
    for (int bit = 0; bit < 8; ++bit) {
      // Lane 0 lands in the mask's low byte: the first of the two target bytes.
      const uint16_t rows = static_cast<uint16_t>(_mm_movemask_epi8(column));
      const BYTE bytes[2] = {static_cast<BYTE>(rows), static_cast<BYTE>(rows >> 8)};
      const DWORD targetRow = clockwise ? 8 * j + bit : 8 * (15 - j) + 7 - bit;
      std::memcpy(target + static_cast<size_t>(targetRow) * targetBytesPerRow, bytes, 2);
      column = _mm_add_epi8(column, column);
    }
  }
}

}  // namespace
#endif

void RotateStrip(const BYTE* source, LPBYTE target, DWORD sourceBytesPerRow, DWORD targetBytesPerRow, DWORD h,
                 DWORD byteColumns, int direction) {
  DWORD done = 0;
#if defined(__SSE2__)
  // Blocks of 16 groups by 16 pixels; the last block overlaps the one before when the groups
  // are not a multiple of 16 (it writes the same rows again), the last pixels go the scalar way.
  const long step = direction > 0 ? -static_cast<long>(sourceBytesPerRow) : static_cast<long>(sourceBytesPerRow);
  const DWORD pixels = h / 16 * 16;
  if (pixels && byteColumns >= 16) {
    // Across the strip first: the 16 source rows are read whole, from one cache line to the next.
    for (DWORD k = 0; k < pixels; k += 16)
      for (DWORD block = 0, end = 0; end < byteColumns; block = end + 16 <= byteColumns ? end : byteColumns - 16) {
        const BYTE* first = direction > 0 ? source + block : source - block - 15;
        LPBYTE t = target + 8 * static_cast<size_t>(block) * targetBytesPerRow;
        TurnBlock(first + static_cast<long>(k) * step, step, t + k / 8, targetBytesPerRow, direction > 0);
        end = block + 16;
      }
    done = byteColumns;
    for (DWORD g = 0; g < byteColumns && pixels < h; ++g) {
      const BYTE* column = (direction > 0 ? source + g : source - g) + static_cast<long>(pixels) * step;
      LPBYTE rows = target + 8 * static_cast<size_t>(g) * targetBytesPerRow + pixels / 8;
      if (direction > 0)
        Rotate8x8CW(column, rows, sourceBytesPerRow, targetBytesPerRow, h - pixels);
      else
        Rotate8x8CCW(column, rows, sourceBytesPerRow, targetBytesPerRow, h - pixels);
    }
  }
#endif
  source += direction * static_cast<long>(done);
  target += 8 * static_cast<size_t>(done) * targetBytesPerRow;
  for (DWORD i = done; i < byteColumns; ++i) {
    if (direction > 0)
      Rotate8x8CW(source, target, sourceBytesPerRow, targetBytesPerRow, h);
    else
      Rotate8x8CCW(source, target, sourceBytesPerRow, targetBytesPerRow, h);
    source += direction;
    target += 8 * static_cast<size_t>(targetBytesPerRow);
  }
}
