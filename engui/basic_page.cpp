// The Basic page (dialog IDD_BASIC_PAGE), following the conduct every page shares.
#include "rv442ui.h"

namespace {
const PAGE_CONDUCT BasicConduct = {PAGE_BASIC, RefreshPresetsOnly, nullptr, nullptr, nullptr};
}  // namespace

INT_PTR CALLBACK BasicPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageDialogDefault(hwnd, msg, wParam, lParam, &BasicConduct);
}
