#include "band/rotate_strip.h"

#include <cstdint>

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

void RotateStrip(const BYTE* source, LPBYTE target, DWORD sourceBytesPerRow, DWORD targetBytesPerRow, DWORD h,
                 DWORD byteColumns, int direction) {
  for (DWORD i = 0; i < byteColumns; ++i) {
    if (direction > 0)
      Rotate8x8CW(source, target, sourceBytesPerRow, targetBytesPerRow, h);
    else
      Rotate8x8CCW(source, target, sourceBytesPerRow, targetBytesPerRow, h);
    source += direction;
    target += 8 * static_cast<size_t>(targetBytesPerRow);
  }
}
