// The "A" forms of the form calls: names widened through the machine's ANSI code page, records
// fetched wide and laid out again with ANSI names.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

FORM_INFO_1A NarrowForm(const FORM_INFO_1W& w, RecordPacker& pack) {
  return FORM_INFO_1A{w.Flags, Narrow(pack, w.pName), w.Size, w.ImageableArea};
}

// The record an AddFormA or SetFormA caller hands in, widened; null stays null.
const FORM_INFO_1W* WidenForm(DWORD level, const BYTE* form, WideArgs& args, FORM_INFO_1W* out) {
  if (level != 1 || !form) return nullptr;
  auto* a = reinterpret_cast<const FORM_INFO_1A*>(form);
  *out = FORM_INFO_1W{a->Flags, args(a->pName), a->Size, a->ImageableArea};
  return out;
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL WINAPI EnumFormsA(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  DWORD count = 0;
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) { return EnumFormsW(hPrinter, Level, b, n, needed, &count); });
  if (!wide) return FALSE;
  auto* forms = reinterpret_cast<const FORM_INFO_1W*>(wide->data());
  return PackList(count, sizeof(FORM_INFO_1A), pForm, cbBuf, pcbNeeded, pcReturned,
                  [&](RecordPacker& pack, size_t i, BYTE* at) {
                    FORM_INFO_1A a = NarrowForm(forms[i], pack);
                    if (at) std::memcpy(at, &a, sizeof a);
                  });
}

BOOL WINAPI GetFormA(HANDLE hPrinter, LPSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WideArgs args;
  auto wide = FetchWide([&](BYTE* b, DWORD n, DWORD* needed) { return GetFormW(hPrinter, args(pFormName), Level, b, n, needed); });
  if (!wide) return FALSE;
  DWORD count = 0;
  return PackList(1, sizeof(FORM_INFO_1A), pForm, cbBuf, pcbNeeded, &count, [&](RecordPacker& pack, size_t, BYTE* at) {
    FORM_INFO_1A a = NarrowForm(*reinterpret_cast<const FORM_INFO_1W*>(wide->data()), pack);
    if (at) std::memcpy(at, &a, sizeof a);
  });
}

BOOL WINAPI AddFormA(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  WideArgs args;
  FORM_INFO_1W w;
  // A level or record the wide call refuses goes through as it came, for its error.
  const FORM_INFO_1W* form = WidenForm(Level, pForm, args, &w);
  return AddFormW(hPrinter, Level, form ? reinterpret_cast<LPBYTE>(&w) : pForm);
}

BOOL WINAPI SetFormA(HANDLE hPrinter, LPSTR pFormName, DWORD Level, LPBYTE pForm) {
  WideArgs args;
  FORM_INFO_1W w;
  const FORM_INFO_1W* form = WidenForm(Level, pForm, args, &w);
  return SetFormW(hPrinter, args(pFormName), Level, form ? reinterpret_cast<LPBYTE>(&w) : pForm);
}

BOOL WINAPI DeleteFormA(HANDLE hPrinter, LPSTR pFormName) {
  WideArgs args;
  return DeleteFormW(hPrinter, args(pFormName));
}
