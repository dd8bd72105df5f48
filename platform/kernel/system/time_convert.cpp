/*
 * Converts between FILETIME, a count of 100 ns ticks since 1601-01-01, and SYSTEMTIME fields,
 * using the proleptic Gregorian calendar with no time-zone shift. One direction splits the count
 * into days and the time of day. It skips whole 400-year cycles and then walks years and months.
 * The other direction validates every field, then adds DaysBefore, the day and the time.
 * CompareFileTime compares the two 64-bit values without sign.
 */
#include <win/time.h>

namespace {

// A tick is 100 ns, so one millisecond holds 10000 ticks.
constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kMsPerDay = 86400000ull;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be between 1 and 12; SystemTimeToFileTime checks this before calling.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the first of the given month (proleptic Gregorian).
int64_t DaysBefore(int year, int month) {
  int64_t y = year - 1601;
  // Because 1601 begins a 400-year cycle, the leap terms count exactly. For year 2001, y = 400
  // gives 146000 + 100 - 4 + 1 = 146097 days.
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days;
}

}  // namespace

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t value = (static_cast<uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
  // Any value with the top bit set is rejected.
  if (value >> 63) {  // beyond what SYSTEMTIME can hold
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ms = value / kTicksPerMs;
  int64_t days = static_cast<int64_t>(ms / kMsPerDay);
  uint64_t inDay = ms % kMsPerDay;
  // 1601-01-01 was a Monday.
  lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  // Each 400-year cycle has 146097 days, so the year walk below covers at most 400 years.
  int64_t cycles = days / 146097;  // 400-year cycles
  int64_t rest = days % 146097;
  int year = 1601 + static_cast<int>(cycles) * 400;
  for (;;) {
    int len = IsLeap(year) ? 366 : 365;
    if (rest < len) break;
    rest -= len;
    ++year;
  }
  int month = 1;
  while (rest >= DaysInMonth(year, month)) rest -= DaysInMonth(year, month++);
  lpSystemTime->wYear = static_cast<WORD>(year);
  lpSystemTime->wMonth = static_cast<WORD>(month);
  lpSystemTime->wDay = static_cast<WORD>(rest + 1);
  lpSystemTime->wHour = static_cast<WORD>(inDay / 3600000);
  lpSystemTime->wMinute = static_cast<WORD>(inDay / 60000 % 60);
  lpSystemTime->wSecond = static_cast<WORD>(inDay / 1000 % 60);
  lpSystemTime->wMilliseconds = static_cast<WORD>(inDay % 1000);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& t = *lpSystemTime;
  // wDayOfWeek is ignored, as Windows does.
  bool valid = t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
               t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
               t.wMilliseconds < 1000;
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For example, 1601-03-01 gives 31 + 28 + 0 = 59 days.
  uint64_t days = static_cast<uint64_t>(DaysBefore(t.wYear, t.wMonth)) + t.wDay - 1;
  uint64_t ms = days * kMsPerDay + t.wHour * 3600000ull + t.wMinute * 60000ull + t.wSecond * 1000ull + t.wMilliseconds;
  uint64_t value = ms * kTicksPerMs;
  lpFileTime->dwLowDateTime = static_cast<DWORD>(value);
  lpFileTime->dwHighDateTime = static_cast<DWORD>(value >> 32);
  return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  // A null pointer makes the call report the two times as equal.
  if (!lpFileTime1 || !lpFileTime2) return 0;
  uint64_t a = (static_cast<uint64_t>(lpFileTime1->dwHighDateTime) << 32) | lpFileTime1->dwLowDateTime;
  uint64_t b = (static_cast<uint64_t>(lpFileTime2->dwHighDateTime) << 32) | lpFileTime2->dwLowDateTime;
  return a < b ? -1 : a > b ? 1 : 0;
}
