#include "band/rotate_strip.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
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
// 8 j clockwise; counter-clockwise the columns and the groups come in reverse. The direction
// is a template argument and the loops are unrolled by pragma, so that the 16 registers stay
// registers at -O2 too (the compiler kept them on the stack, at a third of the speed).
template <bool kClockwise>
inline void TurnBlock(const BYTE* firstColumn, long step, LPBYTE target, DWORD targetBytesPerRow) {
  __m128i a[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const int pixel = i ^ 7;
    a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstColumn + static_cast<long>(pixel) * step));
  }
  // Four rounds of interleaving row i with row i + 8 turn 16 rows of 16 bytes into 16
  // columns of 16 rows.
#pragma GCC unroll 4
  for (int round = 0; round < 4; ++round) {
    __m128i b[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
      b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) a[i] = b[i];
  }
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    __m128i column = a[j];
    LPBYTE row = target + static_cast<size_t>(kClockwise ? 8 * j : 8 * (15 - j) + 7) * targetBytesPerRow;
#pragma GCC unroll 8
    for (int bit = 0; bit < 8; ++bit) {
      // Lane 0 lands in the mask's low byte: the first of the two target bytes.
      const uint16_t rows = static_cast<uint16_t>(_mm_movemask_epi8(column));
      const BYTE bytes[2] = {static_cast<BYTE>(rows), static_cast<BYTE>(rows >> 8)};
      std::memcpy(row, bytes, 2);
      row = kClockwise ? row + targetBytesPerRow : row - targetBytesPerRow;
      column = _mm_add_epi8(column, column);
    }
  }
}

// The same for 32 target pixels: pixels 16..31 ride in the upper half of each register, the
// interleaving works within halves, and one mask gives a target row's four bytes.
template <bool kClockwise>
[[gnu::target("avx2")]] inline void TurnBlock32(const BYTE* firstColumn, long step, LPBYTE target,
                                                DWORD targetBytesPerRow) {
  __m256i a[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const long pixel = i ^ 7;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstColumn + pixel * step));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstColumn + (pixel + 16) * step));
    a[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
#pragma GCC unroll 4
  for (int round = 0; round < 4; ++round) {
    __m256i b[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
      b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) a[i] = b[i];
  }
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    __m256i column = a[j];
    LPBYTE row = target + static_cast<size_t>(kClockwise ? 8 * j : 8 * (15 - j) + 7) * targetBytesPerRow;
#pragma GCC unroll 8
    for (int bit = 0; bit < 8; ++bit) {
      const uint32_t rows = static_cast<uint32_t>(_mm256_movemask_epi8(column));
      const BYTE bytes[4] = {static_cast<BYTE>(rows), static_cast<BYTE>(rows >> 8), static_cast<BYTE>(rows >> 16),
                             static_cast<BYTE>(rows >> 24)};
      std::memcpy(row, bytes, 4);
      row = kClockwise ? row + targetBytesPerRow : row - targetBytesPerRow;
      column = _mm256_add_epi8(column, column);
    }
  }
}

TURN_KERNEL BestKernel() { return __builtin_cpu_supports("avx2") ? TURN_KERNEL_AVX2 : TURN_KERNEL_SSE2; }

TURN_KERNEL g_kernel = BestKernel();

// Source rows fetched ahead of the turn: the band is larger than the caches and the coder runs
// between strips, so without it every block waits for memory (2.5 x slower).
const DWORD kFetchAhead = 32;

// Fetches the strip's part of source rows k..k + n - 1 ahead of their turn.
template <bool kClockwise>
[[gnu::always_inline]] inline void FetchRows(const BYTE* source, long step, DWORD k, DWORD n, DWORD byteColumns) {
  const long low = kClockwise ? 0 : 1 - static_cast<long>(byteColumns);
  const long high = kClockwise ? static_cast<long>(byteColumns) - 1 : 0;
  for (DWORD i = 0; i < n; ++i) {
    const BYTE* row = source + static_cast<long>(k + i) * step;
    for (long at = low; at < high; at += 64) _mm_prefetch(reinterpret_cast<const char*>(row + at), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + high), _MM_HINT_T0);
  }
}

// The 16-group blocks across the strip for pixels below `pixels`: the last block overlaps the
// one before when the groups are not a multiple of 16 (it writes the same rows again). Across
// the strip first: the source rows are read whole. The wide form returns where it stopped.
template <bool kClockwise>
[[gnu::target("avx2")]] DWORD TurnBlocks32(const BYTE* source, LPBYTE target, long step, DWORD targetBytesPerRow,
                                           DWORD pixels, DWORD byteColumns) {
  DWORD k = 0;
  for (; k + 32 <= pixels; k += 32) {
    if (k + kFetchAhead + 32 <= pixels) FetchRows<kClockwise>(source, step, k + kFetchAhead, 32, byteColumns);
    for (DWORD block = 0, end = 0; end < byteColumns; block = end + 16 <= byteColumns ? end : byteColumns - 16) {
      const BYTE* first = kClockwise ? source + block : source - block - 15;
      TurnBlock32<kClockwise>(first + static_cast<long>(k) * step, step,
                              target + 8 * static_cast<size_t>(block) * targetBytesPerRow + k / 8, targetBytesPerRow);
      end = block + 16;
    }
  }
  return k;
}

template <bool kClockwise>
void TurnBlocks(const BYTE* source, LPBYTE target, long step, DWORD targetBytesPerRow, DWORD pixels,
                DWORD byteColumns) {
  DWORD k = g_kernel == TURN_KERNEL_AVX2
                ? TurnBlocks32<kClockwise>(source, target, step, targetBytesPerRow, pixels, byteColumns)
                : 0;
  for (; k < pixels; k += 16) {
    if (k + kFetchAhead + 16 <= pixels) FetchRows<kClockwise>(source, step, k + kFetchAhead, 16, byteColumns);
    for (DWORD block = 0, end = 0; end < byteColumns; block = end + 16 <= byteColumns ? end : byteColumns - 16) {
      const BYTE* first = kClockwise ? source + block : source - block - 15;
      TurnBlock<kClockwise>(first + static_cast<long>(k) * step, step,
                            target + 8 * static_cast<size_t>(block) * targetBytesPerRow + k / 8, targetBytesPerRow);
      end = block + 16;
    }
  }
}

}  // namespace
#endif

BOOL SelectTurnKernel(TURN_KERNEL kernel) {
#if defined(__SSE2__)
  if (kernel == TURN_KERNEL_AVX2 && !__builtin_cpu_supports("avx2")) return FALSE;
  g_kernel = kernel;
  return TRUE;
#else
  return kernel == TURN_KERNEL_SCALAR;
#endif
}

void RotateStrip(const BYTE* source, LPBYTE target, DWORD sourceBytesPerRow, DWORD targetBytesPerRow, DWORD h,
                 DWORD byteColumns, int direction) {
  DWORD done = 0;
#if defined(__SSE2__)
  const long step = direction > 0 ? -static_cast<long>(sourceBytesPerRow) : static_cast<long>(sourceBytesPerRow);
  const DWORD pixels = h / 16 * 16;
  if (pixels && byteColumns >= 16 && g_kernel != TURN_KERNEL_SCALAR) {
    if (direction > 0)
      TurnBlocks<true>(source, target, step, targetBytesPerRow, pixels, byteColumns);
    else
      TurnBlocks<false>(source, target, step, targetBytesPerRow, pixels, byteColumns);
    done = byteColumns;
    // The last pixels go the scalar way.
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
