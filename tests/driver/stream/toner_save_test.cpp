// Toner economy thins black (1) pixels: 1200 dpi by its own pattern, the other resolutions
// nibble by nibble.
#include <gtest/gtest.h>

#include <string>

#include "stream/job_stream.h"

namespace {

BYTE Thinned(DWORD resolutionId, BYTE in) {
  PDEV pdev = {};
  pdev.ResolutionId = resolutionId;
  RefreshStreamSettings(&pdev);
  BYTE row[4] = {in, in, in, in};
  TonerSaveFilter(row, sizeof row, sizeof row);
  EXPECT_TRUE(row[0] == row[1] && row[1] == row[2] && row[2] == row[3]);
  return row[0];
}

TEST(TonerSaveTest, KnownBytes) {
  struct Case {
    DWORD resolutionId;
    BYTE in, out;
  } cases[] = {
      {RESOLUTION_1200, 0xFF, 0xC3}, {RESOLUTION_1200, 0xE7, 0x84}, {RESOLUTION_1200, 0x00, 0x00},
      {RESOLUTION_600, 0xFF, 0x99},  {RESOLUTION_600, 0x77, 0x44},  {RESOLUTION_600, 0x3C, 0x38},
      {RESOLUTION_300, 0xFF, 0x99},  {RESOLUTION_600, 0x81, 0x81},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Thinned(c.resolutionId, c.in), c.out) << "resolution " << c.resolutionId << ", byte " << int(c.in);
}

// A stripe coded again after the job buffer grew is filtered a second time: that must change
// nothing, and thinning never adds toner.
TEST(TonerSaveTest, NeverSetsABitAndASecondPassChangesNothing) {
  for (DWORD res : {RESOLUTION_300, RESOLUTION_600, RESOLUTION_1200}) {
    for (unsigned b = 0; b < 256; ++b) {
      const BYTE once = Thinned(res, (BYTE)b);
      EXPECT_EQ(once & ~b, 0) << "resolution " << res << ", byte " << b;
      EXPECT_EQ(Thinned(res, once), once) << "resolution " << res << ", byte " << b;
    }
  }
}

TEST(TonerSaveTest, OnlyWholeRowsAreFiltered) {
  PDEV pdev = {};
  pdev.ResolutionId = RESOLUTION_600;
  RefreshStreamSettings(&pdev);
  BYTE rows[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  TonerSaveFilter(rows, sizeof rows, 4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rows[i], 0x99);
  EXPECT_EQ(rows[8], 0xFF);
  EXPECT_EQ(rows[9], 0xFF);
}

}  // namespace
