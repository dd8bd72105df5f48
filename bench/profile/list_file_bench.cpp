// The Background page's work on its list file "RV44xWM.dat", as a page does it in a program
// that has not read the file before: opening the page (the watermark and overlay lists read),
// and opening and leaving it (both lists written back), for a normal file and three large
// ones a hand or a broken tool could leave.
#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/codepage.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rv442ui.h"

namespace {

constexpr size_t kLarge = 50u << 20;

std::string Section(int n) {
  const std::string number = std::to_string(n);
  std::string text = "[Item";
  text += number;
  text += "]\r\nName=W";
  text += number;
  text += "\r\nWatermark=|0|W";
  text += number;
  text += "|40|Arial|72|0|0|0|0|3|45\r\n";
  return text;
}

// 19 watermarks and 5 overlays, as the page writes them.
std::string NormalFile() {
  std::string text = "[Watermarks]\r\nNumberOfItems=20\r\n[Item0]\r\nName=(none)\r\nWatermark=\r\n";
  for (int n = 1; n <= 19; ++n) text += Section(n);
  for (int n = 1; n <= 5; ++n)
    text += "[OverlayItem" + std::to_string(n) + "]\r\nName=o" + std::to_string(n) + ".bmp\r\nFullPathName=C:\\Art\\o" +
            std::to_string(n) + ".bmp\r\n";
  return text + "[OverlayFiles]\r\nNumberOfItems=6\r\n";
}

std::string JunkLines() {
  std::string text = NormalFile();
  for (int i = 0; text.size() < kLarge; ++i) text += "junk line " + std::to_string(i) + " that no reader asked for\r\n";
  return text;
}

std::string OneLongLine() {
  std::string text = NormalFile();
  text.insert(text.find("[Item1]\r\n") + 9, "Comment=" + std::string(kLarge, 'x') + "\r\n");
  return text;
}

std::string ManySections() {
  std::string text = NormalFile();
  for (int i = 0; i < 100000; ++i) text += "[Junk" + std::to_string(i) + "]\r\nKey=value " + std::to_string(i) + "\r\n";
  return text;
}

struct Machine {
  Machine() {
    const char* tmp = std::getenv("TMPDIR");
    root = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("rv-list-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::string error;
    if (!winplat::CreateMachineFolder(root, "xp", &error)) std::abort();
    setenv("RV_MACHINE", root.c_str(), 1);
    winplat::ReloadMachine();
    WCHAR path[MAX_PATH];
    if (!GetWatermarkListPath(path)) std::abort();
    auto resolved = winplat::ResolveWinPathA(winplat::WideToAnsi(path).c_str());
    host = resolved->host.string();
    std::filesystem::create_directories(resolved->host.parent_path());
    ui.UiSelf = ui.UiSelfTail = &ui;
    ui.UiSize = sizeof(UIDATA);
    ui.UiTag = UIDATA_TAG;
    ui.UiDevMode = &ui.UiWorkDevMode;
    ui.UiState = &state;
    SetDefaultDevmode(&ui.UiWorkDevMode, u"Hadrel RV4400");
  }
  ~Machine() { std::filesystem::remove_all(root); }
  void Write(const std::string& text) {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // A new stamp, as another program's save a second ago leaves: the next read cannot use
  // what was kept.
  void Touch() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct timespec times[2] = {{now.tv_sec - 1, now.tv_nsec}, {now.tv_sec - 1, now.tv_nsec}};
    utimensat(AT_FDCWD, host.c_str(), times, 0);
  }
  std::filesystem::path root;
  std::string host;
  UISTATE state{};
  UIDATA ui{};
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

void Open(Machine& m) {
  LoadWatermarkList(u"(无)");
  LoadOverlayList(nullptr, &m.ui);
}

void Leave(Machine& m) {
  SaveWatermarkList();
  SaveOverlayList(m.state.OverlayList);
}

// Opening the page, and with leave set, leaving it again as it was.
template <std::string (*Content)(), bool leave>
void BM_Page(benchmark::State& state) {
  Machine& m = TheMachine();
  m.Write(Content());
  for (auto _ : state) {
    state.PauseTiming();
    m.Touch();
    state.ResumeTiming();
    Open(m);
    if (leave) Leave(m);
  }
}

// Leaving after the first watermark was removed: every section after it is written anew.
template <std::string (*Content)()>
void BM_OpenRemoveAndLeavePage(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    state.PauseTiming();
    m.Write(Content());
    m.Touch();
    state.ResumeTiming();
    Open(m);
    WatermarkList[0].Next = WatermarkList[1].Next;
    WatermarkList[1].Used = 0;
    Leave(m);
  }
}

#define LIST_BENCH(content, iterations)                                                                   \
  BENCHMARK_TEMPLATE(BM_Page, content, false)->Unit(benchmark::kMillisecond)->Iterations(iterations);      \
  BENCHMARK_TEMPLATE(BM_Page, content, true)->Unit(benchmark::kMillisecond)->Iterations(iterations);       \
  BENCHMARK_TEMPLATE(BM_OpenRemoveAndLeavePage, content)->Unit(benchmark::kMillisecond)->Iterations(iterations)

LIST_BENCH(NormalFile, 200);
LIST_BENCH(JunkLines, 3);
LIST_BENCH(OneLongLine, 3);
LIST_BENCH(ManySections, 3);

}  // namespace
