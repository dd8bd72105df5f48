/*
 * Checks the driver's named exports as the fixture loads them: the function table DrvEnableDriver
 * hands back, how it and DrvQueryDriverInfo refuse bad arguments with a last-error code and
 * untouched output, the version value written to a status file, and IsWindows2000 across simulated
 * systems. Each case table runs in a loop under SCOPED_TRACE so that a failure names its row.
 */
#include <cstring>
#include <set>

#include "driver_fixture.h"

namespace {

using drvtest::DriverTest;

TEST_F(DriverTest, EnableDriverHandsTheFunctionTableInItsOrder) {
  // The expected index in each table slot, compared position by position. The table must also hold
  // exactly 31 entries, each with a non-null function.
  const ULONG order[] = {8, 0, 7, 1, 2, 3, 4, 31, 14, 16, 15, 12, 13, 18, 20, 19,
                         70, 71, 68, 74, 17, 37, 23, 32, 33, 35, 34, 57, 58, 75, 24};
  EXPECT_EQ(ded_.iDriverVersion, 0x20000u);
  ASSERT_EQ(ded_.c, 31u);
  // The set's size equals the entry count only if no two indices share one function.
  std::set<PFN> distinct;
  for (ULONG i = 0; i < ded_.c; ++i) {
    EXPECT_EQ(ded_.pdrvfn[i].iFunc, order[i]) << i;
    EXPECT_TRUE(ded_.pdrvfn[i].pfn);
    distinct.insert(ded_.pdrvfn[i].pfn);
  }
  EXPECT_EQ(distinct.size(), 31u);
  // Only the four named exports are visible.
  for (const char* name : {"DrvEnableDriver", "DrvQueryDriverInfo", "DrvDisableDriver", "DllEntryPoint"})
    EXPECT_TRUE(GetProcAddress(library_, name)) << name;
  // Internal functions must not be exported by name, so they are reached only through the table.
  for (const char* name : {"DrvEnablePDEV", "DrvEnableSurface", "InitPDEV", "ValidatePDEV"})
    EXPECT_FALSE(GetProcAddress(library_, name)) << name;
}

TEST_F(DriverTest, EnableDriverRefusesOldEnginesAndShortRecords) {
  struct Case {
    ULONG version, size;
    bool record;
    DWORD error;
  } cases[] = {
      {0x1FFFF, sizeof(DRVENABLEDATA), true, ERROR_BAD_DRIVER_LEVEL},
      {0x20000, 11, true, ERROR_INVALID_PARAMETER},
      {0x20000, sizeof(DRVENABLEDATA) - 1, true, ERROR_INVALID_PARAMETER},  // no room for the pointer
      {0x20000, sizeof(DRVENABLEDATA), false, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << c.size);
    DRVENABLEDATA ded;
    // Filling the record with 0xA5 bytes lets the check below see whether a refused call wrote
    // anything: ded.c must still read 0xA5A5A5A5.
    memset(&ded, 0xA5, sizeof(ded));
    SetLastError(0);
    EXPECT_FALSE(drv_.enableDriver(c.version, c.size, c.record ? &ded : nullptr));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(ded.c, 0xA5A5A5A5u);  // nothing written
  }
}

TEST_F(DriverTest, EnableDriverStampsTheStatusFile) {
  CHAR value[32] = {};
  GetPrivateProfileStringA("Printer Information", "DriverVersion", "", value, sizeof(value),
                           "C:\\WINDOWS\\system32\\RV44xSM.DAT");
  EXPECT_STREQ(value, "1.0.0.0");
}

TEST_F(DriverTest, QueryDriverInfoAnswersUserModeOnly) {
  struct Case {
    DWORD mode, size;
    BOOL result;
    DWORD error, needed, written;
  } cases[] = {
      {DRVQUERY_USERMODE, 4, TRUE, 0, 4, 1},
      {DRVQUERY_USERMODE, 8, TRUE, 0, 4, 1},
      {DRVQUERY_USERMODE, 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4, 0xA5A5A5A5},
      {2, 4, FALSE, ERROR_INVALID_PARAMETER, 0xA5A5A5A5, 0xA5A5A5A5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.size);
    DWORD buffer[2];
    // Both outputs start as the fill pattern, so a case expecting 0xA5A5A5A5 proves that the
    // output was left alone. With 3 bytes only needed is set to 4, and an unknown mode sets
    // neither.
    memset(buffer, 0xA5, sizeof(buffer));
    DWORD needed = 0xA5A5A5A5;
    SetLastError(0);
    EXPECT_EQ(drv_.queryDriverInfo(c.mode, buffer, c.size, &needed), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(needed, c.needed);
    EXPECT_EQ(buffer[0], c.written);
  }
}

class WindowsVersionTest : public rvtest::MachineTest {};

TEST_F(WindowsVersionTest, OnlyWindows2000Counts) {
  struct Case {
    const char* os;
    BOOL win2000;
  } cases[] = {{"2000", TRUE}, {"xp", FALSE}, {"vista", FALSE}, {"nt4", FALSE}, {"98", FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    // Rebuilds the test machine as the named system before each query.
    Recreate(c.os);
    EXPECT_EQ(IsWindows2000(), c.win2000);
  }
}

}  // namespace
