// The band transformations against pixel-by-pixel references.
#include <gtest/gtest.h>

#include "band/band_transforms.h"
#include "bit_image.h"
#include "band/rotate_strip.h"

using drvtest::BitImage;
using drvtest::RandomImage;

namespace {

struct BlockSize {
  size_t bytesPerRow, rows;
};
const BlockSize kBlocks[] = {{1, 1}, {1, 5}, {3, 1}, {4, 7}, {5, 3}, {12, 17}};

TEST(BandTransforms, Turn180MovesEveryPixelToTheOppositeCorner) {
  for (const auto& b : kBlocks) {
    BitImage image = RandomImage(8 * b.bytesPerRow, b.rows, b.bytesPerRow, 7);
    BitImage turned = image;
    RotateBand180(turned.data(), b.bytesPerRow, b.rows);
    for (size_t y = 0; y < b.rows; ++y)
      for (size_t x = 0; x < image.width; ++x)
        ASSERT_EQ(turned.Get(image.width - 1 - x, b.rows - 1 - y), image.Get(x, y))
            << b.bytesPerRow << "x" << b.rows << " at " << x << "," << y;
  }
}

TEST(BandTransforms, MirrorReversesEachRowAndKeepsRowOrder) {
  for (const auto& b : kBlocks) {
    BitImage image = RandomImage(8 * b.bytesPerRow, b.rows, b.bytesPerRow, 11);
    BitImage mirrored = image;
    MirrorBand(mirrored.data(), b.rows, b.bytesPerRow);
    for (size_t y = 0; y < b.rows; ++y)
      for (size_t x = 0; x < image.width; ++x)
        ASSERT_EQ(mirrored.Get(image.width - 1 - x, y), image.Get(x, y)) << b.bytesPerRow << "x" << b.rows;
  }
}

TEST(BandTransforms, InvertComplementsExactlyTheCountedBytes) {
  // Counts around the 4-byte steps, from an unaligned start; the byte after must stay.
  for (size_t count = 0; count <= 9; ++count) {
    std::vector<uint8_t> bytes(count + 2);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x35 * (i + 1));
    std::vector<uint8_t> before = bytes;
    InvertBits(bytes.data() + 1, static_cast<DWORD>(count));
    EXPECT_EQ(bytes[0], before[0]);
    for (size_t i = 1; i <= count; ++i) EXPECT_EQ(bytes[i], static_cast<uint8_t>(~before[i])) << count;
    EXPECT_EQ(bytes[count + 1], before[count + 1]) << count;
  }
}

TEST(BandTransforms, ShiftMovesPixelsAndFillsTheFreedColumns) {
  const size_t stride = 5, rows = 3, width = 8 * stride;
  for (int shift : {1, 7, 8, 9, 21, 39, 40, -1, -8, -13, -39, -41}) {
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
      BitImage image = RandomImage(width, rows, stride, 3);
      BitImage shifted = image;
      ShiftBandRows(shifted.data(), rows, stride, shift, fill);
      for (size_t y = 0; y < rows; ++y)
        for (size_t x = 0; x < width; ++x) {
          const long from = static_cast<long>(x) + shift;
          const bool expected = from >= 0 && from < static_cast<long>(width) ? image.Get(from, y) : fill != 0;
          ASSERT_EQ(shifted.Get(x, y), expected) << "shift " << shift << " at " << x << "," << y;
        }
    }
  }
}

// The quarter turns over whole strips: clockwise from the bottom row moving right,
// counter-clockwise from the top row moving left, as the pipeline calls them.
struct TurnCase {
  size_t h, groups;
};
// Strips of 16 groups and more are turned 16 groups by 32 or 16 pixels at once, the rest one
// group at a time: heights that end after a 32-pixel block, a 16-pixel one, or single pixels.
const TurnCase kTurns[] = {{1, 1},   {7, 1},   {8, 1},   {9, 2},   {16, 3},  {61, 2},   {64, 4},
                           {15, 16}, {16, 16}, {47, 17}, {61, 16}, {96, 35}, {112, 18}, {127, 33}};
const TURN_KERNEL kKernels[] = {TURN_KERNEL_SCALAR, TURN_KERNEL_SSE2, TURN_KERNEL_AVX2};

// Runs check on every kernel this processor has, then leaves the widest selected.
template <typename Check>
void OnEveryKernel(Check check) {
  for (TURN_KERNEL kernel : kKernels)
    if (SelectTurnKernel(kernel)) check(kernel);
  if (!SelectTurnKernel(TURN_KERNEL_AVX2)) SelectTurnKernel(TURN_KERNEL_SSE2);
}

size_t RowBytes(size_t h) { return (h + 31) / 32 * 4; }

TEST(RotateStrip, ClockwiseTurnsColumnsIntoRowsReadFromTheBottom) {
  OnEveryKernel([](TURN_KERNEL kernel) {
    for (const auto& c : kTurns) {
      const size_t stride = c.groups + 1;  // wider than the groups turned
      BitImage band = RandomImage(8 * stride, c.h, stride, 5);
      BitImage target(c.h, 8 * c.groups, RowBytes(c.h), 0x00);
      RotateStrip(band.data() + (c.h - 1) * stride, target.data(), stride, target.stride, c.h, c.groups, 1);
      for (size_t r = 0; r < 8 * c.groups; ++r) {
        for (size_t k = 0; k < c.h; ++k)
          ASSERT_EQ(target.Get(k, r), band.Get(r, c.h - 1 - k))
              << "kernel " << kernel << " h " << c.h << " row " << r << " pixel " << k;
        // The last byte's bits beyond the band are white.
        for (size_t k = c.h; k < (c.h + 7) / 8 * 8; ++k) ASSERT_TRUE(target.Get(k, r)) << "h " << c.h;
      }
    }
  });
}

TEST(RotateStrip, CounterClockwiseTakesTheGroupsFromRightToLeft) {
  OnEveryKernel([](TURN_KERNEL kernel) {
    for (const auto& c : kTurns) {
      const size_t stride = c.groups;
      BitImage band = RandomImage(8 * stride, c.h, stride, 9);
      BitImage target(c.h, 8 * c.groups, RowBytes(c.h), 0x00);
      RotateStrip(band.data() + (c.groups - 1), target.data(), stride, target.stride, c.h, c.groups, -1);
      const size_t w8 = 8 * c.groups;
      for (size_t r = 0; r < w8; ++r) {
        for (size_t k = 0; k < c.h; ++k)
          ASSERT_EQ(target.Get(k, r), band.Get(w8 - 1 - r, k))
              << "kernel " << kernel << " h " << c.h << " row " << r << " pixel " << k;
        for (size_t k = c.h; k < (c.h + 7) / 8 * 8; ++k) ASSERT_TRUE(target.Get(k, r));
      }
    }
  });
}

}  // namespace
