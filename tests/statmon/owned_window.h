// The visible window of this thread that `owner` owns: the question or box a button opened.
#pragma once

#include <win/windows.h>

namespace smtest {

inline HWND OwnedBy(HWND owner) {
  struct Search {
    HWND owner, found;
  } search = {owner, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetWindow(w, GW_OWNER) != s->owner || !IsWindowVisible(w)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace smtest
