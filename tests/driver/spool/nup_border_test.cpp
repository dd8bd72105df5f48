// The dashes of N-up borders at each resolution: the same length on paper, on for the first
// half of each period and off for the second, along rows and down columns alike.
#include <gtest/gtest.h>

#include <vector>

#include "nup/nup_compose.h"

namespace {

bool Bit(const std::vector<BYTE>& bytes, size_t i) { return (bytes[i / 8] >> (7 - i % 8)) & 1; }

TEST(NupBorder, DashPeriodIsTheSameLengthOnPaperAtEveryResolution) {
  struct Case {
    DWORD resolution;
    DWORD period;  // pixels
  } cases[] = {{RESOLUTION_300, 32}, {RESOLUTION_600, 64}, {RESOLUTION_1200, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "resolution id " << c.resolution);
    SelectDashPattern(c.resolution);
    const DWORD length = 3 * c.period;
    std::vector<BYTE> row(length / 8, 0);
    DrawHorizontalBorder(row.data(), length, 0, length, NUP_BORDER_DASHED);
    // One byte a row, the line down its first pixel, started half a period into the dashes.
    std::vector<BYTE> column(length, 0);
    DrawVerticalBorder(column.data(), 0, length, 1, c.period / 2, NUP_BORDER_DASHED);
    for (DWORD i = 0; i < length; ++i) {
      ASSERT_EQ(Bit(row, i), i % c.period < c.period / 2) << "row pixel " << i;
      ASSERT_EQ((column[i] & 0x80) != 0, (i + c.period / 2) % c.period < c.period / 2) << "column line " << i;
    }
  }
  SelectDashPattern(RESOLUTION_600);
}

}  // namespace
