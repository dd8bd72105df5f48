/*
 * Bit transforms of 1-bit bands in place. A byte bit-reversal table built at compile time drives
 * both the 180-degree turn, which reverses the whole band as one bit string, and the mirror, which
 * reverses each row. Inversion complements four bytes at a time, then the rest; the shift moves
 * rows by whole bytes, then by the remaining bits.
 */
#include "band/band_transforms.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct BitReverseTable {
  BYTE value[256];
  // Bit b of i moves to bit 7 - b: 0x01 becomes 0x80, 0x03 becomes 0xC0.
  constexpr BitReverseTable() : value() {
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) r |= 0x80 >> b;
      value[i] = static_cast<BYTE>(r);
    }
  }
};
constexpr BitReverseTable kReverse;

// Reverses the bit order of count bytes in place.
void ReverseBits(LPBYTE bytes, size_t count) {
  LPBYTE lo = bytes;
  LPBYTE hi = bytes + count;
  // Swaps bytes from both ends inward, reversing each one's bits; counts of 0 or 1 skip the loop.
  while (lo + 1 < hi) {
    --hi;
    BYTE a = kReverse.value[*lo];
    *lo++ = kReverse.value[*hi];
    *hi = a;
  }
  // With an odd count the middle byte stays in place and only has its bits reversed.
  if (lo < hi) *lo = kReverse.value[*lo];
}

}  // namespace

void InvertBits(LPBYTE bytes, DWORD count) {
  DWORD words = count / 4;
  for (DWORD i = 0; i < words; ++i, bytes += 4) {
    uint32_t w;
    // memcpy reads and writes the word at any alignment.
    memcpy(&w, bytes, 4);
    w = ~w;
    memcpy(bytes, &w, 4);
  }
  // The last 0 to 3 bytes.
  for (DWORD i = 0; i < count % 4; ++i) bytes[i] = static_cast<BYTE>(~bytes[i]);
}

void RotateBand180(LPBYTE bits, DWORD bytesPerRow, DWORD rows) {
  // The rows must lie back to back, so reversing the buffer reverses both the row order and each
  // row.
  ReverseBits(bits, static_cast<size_t>(bytesPerRow) * rows);
}

void MirrorBand(LPBYTE bits, DWORD rows, DWORD bytesPerRow) {
  for (DWORD y = 0; y < rows; ++y) ReverseBits(bits + static_cast<size_t>(y) * bytesPerRow, bytesPerRow);
}

void ShiftBandRows(LPBYTE bits, DWORD rows, DWORD bytesPerRow, int shift, BYTE fill) {
  const long width = 8L * bytesPerRow;
  if (!shift || !bytesPerRow) return;
  // A shift of a row's width or more leaves every row all fill.
  if (shift >= width || -shift >= width) {
    memset(bits, fill, static_cast<size_t>(rows) * bytesPerRow);
    return;
  }
  // For example shift 11 gives 1 whole byte and 3 bits.
  const DWORD bytes = static_cast<DWORD>(std::abs(shift) / 8);
  const int rest = std::abs(shift) % 8;
  for (DWORD y = 0; y < rows; ++y) {
    LPBYTE row = bits + static_cast<size_t>(y) * bytesPerRow;
    if (shift > 0) {
      memmove(row, row + bytes, bytesPerRow - bytes);
      memset(row + bytesPerRow - bytes, fill, bytes);
      if (rest) {
        // Each byte takes the high bits of the byte to its right; the last takes fill bits.
        for (DWORD i = 0; i + 1 < bytesPerRow; ++i)
          row[i] = static_cast<BYTE>((row[i] << rest) | (row[i + 1] >> (8 - rest)));
        row[bytesPerRow - 1] = static_cast<BYTE>((row[bytesPerRow - 1] << rest) | (fill >> (8 - rest)));
      }
    } else {
      memmove(row + bytes, row, bytesPerRow - bytes);
      memset(row, fill, bytes);
      if (rest) {
        // Walks from the end, so each byte still reads its left neighbour before that neighbour
        // shifts.
        for (DWORD i = bytesPerRow - 1; i > 0; --i)
          row[i] = static_cast<BYTE>((row[i] >> rest) | (row[i - 1] << (8 - rest)));
        row[0] = static_cast<BYTE>((row[0] >> rest) | (fill << (8 - rest)));
      }
    }
  }
}
