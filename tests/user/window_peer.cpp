// Another process of the same machine for the cross-process window tests. It puts up a
// hidden window titled "Peer window" and serves it until it is closed or nobody came for 20 s:
//   WM_APP + 5: writes wParam and lParam to the file named on its command line, posts
//               wParam + 1 back to the test's window ("Test host") and ends;
//   WM_APP + 7: answers wParam * 2 (a send waits for it);
//   WM_APP + 8: does not answer for half a second, as a hung program.
#include <win/windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const char* g_out = nullptr;

LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_APP + 5: {
      if (FILE* f = std::fopen(g_out, "w")) {
        std::fprintf(f, "%lu %ld\n", static_cast<unsigned long>(wParam), static_cast<long>(lParam));
        std::fclose(f);
      }
      HWND host = FindWindowW(nullptr, u"Test host");
      if (host) PostMessageW(host, WM_APP + 6, wParam + 1, 0);
      DestroyWindow(hwnd);
      return 0;
    }
    case WM_APP + 7:
      return static_cast<LRESULT>(wParam * 2);
    case WM_APP + 8:
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      return 1;
    case WM_TIMER:
      DestroyWindow(hwnd);  // nobody came: give up
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_out = argv[1];
  WNDCLASSW wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = u"RvPeer";
  if (!RegisterClassW(&wc)) return 3;
  HWND w = CreateWindowExW(0, u"RvPeer", u"Peer window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  if (!w) return 4;
  SetTimer(w, 1, 20000, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}
