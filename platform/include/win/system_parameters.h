// SystemParametersInfo: the machine's user-interface settings that programs lay themselves
// out by. Only the non-client metrics are kept.
#pragma once

#include <win/base.h>
#include <win/error.h>
#include <win/winddi.h>

#define SPI_GETNONCLIENTMETRICS 0x0029

// The record without the padded border width that Windows Vista appended; Vista and later
// also take the longer record (4 more bytes, filled with 0).
typedef struct tagNONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
} NONCLIENTMETRICSA, *PNONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;

typedef struct tagNONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
} NONCLIENTMETRICSW, *PNONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;
static_assert(sizeof(NONCLIENTMETRICSA) == 340 && sizeof(NONCLIENTMETRICSW) == 500);

// FALSE with ERROR_INVALID_PARAMETER for a record of the wrong size and for settings the
// machine does not keep.
WINBASEAPI BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
WINBASEAPI BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

#ifdef UNICODE
#define NONCLIENTMETRICS NONCLIENTMETRICSW
#define SystemParametersInfo SystemParametersInfoW
#else
#define NONCLIENTMETRICS NONCLIENTMETRICSA
#define SystemParametersInfo SystemParametersInfoA
#endif
