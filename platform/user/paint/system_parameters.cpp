// SystemParametersInfo: the non-client metrics of the machine's desktop, consistent with
// GetSystemMetrics. The fonts are those a Windows of the machine's code page uses: SimSun
// 9 point on Chinese systems (code page 936), Tahoma 8 point elsewhere.
#include <win/windows.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/user/user_window.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr UINT kPaddedBorderBytes = 4;  // Vista's iPaddedBorderWidth

LOGFONTW Font(bool bold) {
  const bool chinese = winplat::Machine().ansiCodePage == 936;
  LOGFONTW f = {};
  f.lfHeight = chinese ? -12 : -11;
  f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  f.lfCharSet = chinese ? GB2312_CHARSET : ANSI_CHARSET;
  const char16_t* face = chinese ? u"\u5B8B\u4F53" : u"Tahoma";
  std::memcpy(f.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * sizeof(WCHAR));
  return f;
}

LOGFONTA Narrow(const LOGFONTW& w) {
  LOGFONTA a;
  std::memcpy(&a, &w, offsetof(LOGFONTA, lfFaceName));
  std::string face = winplat::WideToAnsi(w.lfFaceName);
  std::memset(a.lfFaceName, 0, sizeof a.lfFaceName);
  std::memcpy(a.lfFaceName, face.data(), std::min(face.size(), sizeof a.lfFaceName - 1));
  return a;
}

NONCLIENTMETRICSW Metrics() {
  NONCLIENTMETRICSW m = {};
  m.cbSize = sizeof m;
  m.iBorderWidth = 1;
  m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  // The caption and menu bars' metrics count one border line less than GetSystemMetrics.
  m.iCaptionWidth = m.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
  m.lfCaptionFont = Font(true);
  m.iSmCaptionWidth = m.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
  m.lfSmCaptionFont = Font(true);
  m.iMenuWidth = m.iMenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
  m.lfMenuFont = Font(false);
  m.lfStatusFont = Font(false);
  m.lfMessageFont = Font(false);
  return m;
}

// The record's size as the caller gave it: the classic one, or Vista's longer one there.
bool SizeAccepted(UINT given, UINT classic) {
  return given == classic || (given == classic + kPaddedBorderBytes && winplat::Machine().majorVersion >= 6);
}

template <class Record, class Fill>
BOOL FillMetrics(PVOID pvParam, Fill fill) {
  if (!pvParam) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT given;
  std::memcpy(&given, pvParam, sizeof given);
  if (!SizeAccepted(given, sizeof(Record))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Record record = fill(Metrics());
  record.cbSize = given;
  std::memset(pvParam, 0, given);
  std::memcpy(pvParam, &record, sizeof record);
  return TRUE;
}

}  // namespace

namespace winplat::user {

HFONT CaptionFont() {
  static std::mutex mutex;
  static std::map<UINT, HFONT> fonts;  // by code page: a machine may be another one next
  std::lock_guard guard(mutex);
  HFONT& font = fonts[Machine().ansiCodePage];
  if (!font) {
    LOGFONTW caption = Font(true);
    font = CreateFontIndirectW(&caption);
  }
  return font;
}

}  // namespace winplat::user

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
  if (uiAction == SPI_GETNONCLIENTMETRICS)
    return FillMetrics<NONCLIENTMETRICSW>(pvParam, [](const NONCLIENTMETRICSW& m) { return m; });
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT) {
  if (uiAction == SPI_GETNONCLIENTMETRICS)
    return FillMetrics<NONCLIENTMETRICSA>(pvParam, [](const NONCLIENTMETRICSW& w) {
      NONCLIENTMETRICSA a = {};
      a.iBorderWidth = w.iBorderWidth;
      a.iScrollWidth = w.iScrollWidth;
      a.iScrollHeight = w.iScrollHeight;
      a.iCaptionWidth = w.iCaptionWidth;
      a.iCaptionHeight = w.iCaptionHeight;
      a.lfCaptionFont = Narrow(w.lfCaptionFont);
      a.iSmCaptionWidth = w.iSmCaptionWidth;
      a.iSmCaptionHeight = w.iSmCaptionHeight;
      a.lfSmCaptionFont = Narrow(w.lfSmCaptionFont);
      a.iMenuWidth = w.iMenuWidth;
      a.iMenuHeight = w.iMenuHeight;
      a.lfMenuFont = Narrow(w.lfMenuFont);
      a.lfStatusFont = Narrow(w.lfStatusFont);
      a.lfMessageFont = Narrow(w.lfMessageFont);
      return a;
    });
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
