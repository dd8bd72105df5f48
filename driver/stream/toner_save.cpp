// Toner economy: thins black areas by clearing pixels inside runs. It only ever clears bits,
// and a second pass changes nothing, so a stripe coded again after the job buffer grew comes
// out as if filtered once.
#include <array>

#include "stream/job_stream_records.h"

namespace {

constexpr BYTE Thin1200(BYTE in) {
  // Solid runs first: these bytes become a fixed thinner pattern.
  constexpr BYTE kFrom[] = {0x0F, 0x1E, 0x1F, 0x3C, 0x3E, 0x3F, 0x78, 0x7C, 0x7E, 0xEF, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
  constexpr BYTE kTo[] = {0x09, 0x12, 0x11, 0x24, 0x22, 0x30, 0x48, 0x44, 0x60, 0x43, 0x90, 0x88, 0xC0, 0xC2, 0xC3};
  BYTE b = in;
  for (unsigned i = 0; i < sizeof kFrom; ++i)
    if (kFrom[i] == in) b = kTo[i];
  // Then break up what is left of three-pixel runs and of two pixels around a gap.
  if ((b & 0xE0) == 0xE0) b &= 0x9F;
  if ((b & 0x70) == 0x70) b &= 0xCF;
  if ((b & 0x0E) == 0x0E) b &= 0xF9;
  if ((b & 0x07) == 0x07) b &= 0xFC;
  if ((b & 0x28) == 0x28) b &= 0xEF;
  if ((b & 0x1C) == 0x1C) b &= 0xF7;
  return b;
}

constexpr BYTE ThinNibbles(BYTE in) {
  constexpr BYTE kHigh[16] = {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x4, 0x4, 0x8, 0x9, 0xA, 0xB, 0x8, 0xD, 0x8, 0x9};
  constexpr BYTE kLow[16] = {0x0, 0x1, 0x2, 0x2, 0x4, 0x5, 0x4, 0x4, 0x8, 0x9, 0xA, 0xB, 0x8, 0xD, 0x8, 0x9};
  return (BYTE)(kHigh[in >> 4] << 4 | kLow[in & 0xF]);
}

template <BYTE (*Thin)(BYTE)>
constexpr std::array<BYTE, 256> MakeTable() {
  std::array<BYTE, 256> t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = Thin((BYTE)i);
  return t;
}

constexpr std::array<BYTE, 256> kThin1200 = MakeTable<Thin1200>();
constexpr std::array<BYTE, 256> kThinOther = MakeTable<ThinNibbles>();

}  // namespace

void TonerSaveFilter(LPBYTE rows, DWORD size, DWORD bytesPerRow) {
  if (bytesPerRow == 0) return;
  const std::array<BYTE, 256>& thin = g_StreamResolutionId == RESOLUTION_1200 ? kThin1200 : kThinOther;
  const DWORD bytes = size / bytesPerRow * bytesPerRow;
  for (DWORD i = 0; i < bytes; ++i) rows[i] = thin[rows[i]];
}
