// The Layout page (dialog IDD_LAYOUT_PAGE), following the conduct every page shares.
#include "rv442ui.h"

namespace {
const PAGE_CONDUCT LayoutConduct = {PAGE_LAYOUT, RefreshPresetsOnly, nullptr, nullptr, nullptr};
}  // namespace

INT_PTR CALLBACK LayoutPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageDialogDefault(hwnd, msg, wParam, lParam, &LayoutConduct);
}
