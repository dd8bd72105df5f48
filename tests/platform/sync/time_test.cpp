#include <win/time.h>
#include <winplat/machine/clock.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

namespace {

FILETIME Ft(uint64_t v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }
uint64_t Value(const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; }

struct TimePoint {
  uint64_t fileTime;
  SYSTEMTIME st;  // year, month, weekday, day, hour, minute, second, ms
};

TEST(TimeConversion, FileTimeAndSystemTimeRoundTrip) {
  const TimePoint cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {125911584000000000ull, {2000, 1, 6, 1, 0, 0, 0, 0}},
      {125938368000000000ull + 864000000000ull * 28 + 1234 * 10000ull, {2000, 2, 2, 29, 0, 0, 1, 234}},
      {128251584000000000ull, {2007, 6, 5, 1, 8, 0, 0, 0}},
      {127490111999990000ull, {2004, 12, 5, 31, 23, 59, 59, 999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileTime);
    FILETIME ft = Ft(c.fileTime);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, c.st.wYear);
    EXPECT_EQ(st.wMonth, c.st.wMonth);
    EXPECT_EQ(st.wDayOfWeek, c.st.wDayOfWeek);
    EXPECT_EQ(st.wDay, c.st.wDay);
    EXPECT_EQ(st.wHour, c.st.wHour);
    EXPECT_EQ(st.wMinute, c.st.wMinute);
    EXPECT_EQ(st.wSecond, c.st.wSecond);
    EXPECT_EQ(st.wMilliseconds, c.st.wMilliseconds);
    FILETIME back{};
    st.wDayOfWeek = 6;  // ignored on the way back
    ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
    EXPECT_EQ(Value(back), c.fileTime);
  }
}

TEST(TimeConversion, InvalidInputFailsWithInvalidParameter) {
  const SYSTEMTIME bad[] = {
      {1900, 2, 0, 29, 0, 0, 0, 0},  // 1900 is no leap year
      {2001, 13, 0, 1, 0, 0, 0, 0},  {2001, 0, 0, 1, 0, 0, 0, 0},     {2001, 4, 0, 31, 0, 0, 0, 0},
      {2001, 1, 0, 1, 24, 0, 0, 0},  {2001, 1, 0, 1, 0, 60, 0, 0},    {2001, 1, 0, 1, 0, 0, 0, 1000},
      {1600, 12, 0, 31, 0, 0, 0, 0},
  };
  for (const auto& st : bad) {
    SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour);
    FILETIME ft{1, 2};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  FILETIME tooLarge = Ft(0x8000000000000000ull);
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST(TimeConversion, CompareFileTimeOrdersByBothHalves) {
  FILETIME a = Ft(0x100000000ull), b = Ft(0xFFFFFFFFull);
  EXPECT_EQ(CompareFileTime(&a, &b), 1);
  EXPECT_EQ(CompareFileTime(&b, &a), -1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

class DrivenTime : public rvtest::MachineTest {};

TEST_F(DrivenTime, SystemTimeTicksAndCounterFollowTheDrivenClock) {
  winplat::clock_testing::Drive(5000);
  SYSTEMTIME st{};
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, 2007);
  EXPECT_EQ(st.wHour, 8);
  LARGE_INTEGER c0, c1, f;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c0);
  EXPECT_EQ(GetTickCount(), 5000u);
  winplat::clock_testing::Advance(1500);
  EXPECT_EQ(GetTickCount(), 6500u);
  QueryPerformanceCounter(&c1);
  EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / f.QuadPart, 1500);
  GetLocalTime(&st);
  EXPECT_EQ(st.wSecond, 1);
  EXPECT_EQ(st.wMilliseconds, 500);
}

TEST_F(DrivenTime, TickCountWrapsAfter49Days) {
  winplat::clock_testing::Drive(0xFFFFFF00ull);
  winplat::clock_testing::Advance(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
}

}  // namespace
