// The Background page (dialog IDD_BACKGROUND_PAGE), following the conduct every page shares.
#include "rv442ui.h"

namespace {
const PAGE_CONDUCT BackgroundConduct = {PAGE_BACKGROUND, RefreshPresetsOnly, nullptr, nullptr, nullptr};
}  // namespace

INT_PTR CALLBACK BackgroundPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageDialogDefault(hwnd, msg, wParam, lParam, &BackgroundConduct);
}
