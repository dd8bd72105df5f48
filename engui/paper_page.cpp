// The Paper page (dialog IDD_PAPER_PAGE), following the conduct every page shares.
#include "rv442ui.h"

namespace {
const PAGE_CONDUCT PaperConduct = {PAGE_PAPER, RefreshPresetsOnly, nullptr, nullptr, nullptr};
}  // namespace

INT_PTR CALLBACK PaperPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageDialogDefault(hwnd, msg, wParam, lParam, &PaperConduct);
}
